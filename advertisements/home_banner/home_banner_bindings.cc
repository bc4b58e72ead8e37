/*
 * Turns view-model properties and environment resources into typed values for declarative widgets.
 * ViewModelProp locks the view model only long enough to take one property's observable.
 * ViewModelField reads one member of a property of the view model of the widget being built.
 * DrawableFromResource looks up a drawable through EnvironmentResources of the current view.
 */
#include "advertisements/home_banner/home_banner_bindings.h"

#include <utility>

#include "framework/observable/mutable_observable.h"
#include "framework/view_model/view_model.h"
#include "klui/observable.h"

namespace advertisements {

template <class T>
KLValue<T> ViewModelProp(const KLViewModel& view_model, int id) {
  KLObservableObject observable;
  // The shared pointer lives only inside this if, so the value returned holds just the observable.
  if (std::shared_ptr<framework::ViewModel> locked = view_model.LockViewModel()) {
    observable = KLObservableObject(locked->PropAsObservable(id));
  } else {
    observable = KLObservableObject(framework::GetEmptyVariant());
  }
  return KLValue<T>(std::move(observable));
}

// Explicit instantiations that match the extern declarations in the header; any other T fails to
// link.
template KLValue<base::variant::Variant> ViewModelProp(const KLViewModel&, int);
template KLValue<std::string> ViewModelProp(const KLViewModel&, int);
template KLValue<bool> ViewModelProp(const KLViewModel&, int);

template <class T>
KLValue<T> ViewModelField(int id, size_t length, const char* chars) {
  KLValue<base::variant::Variant> prop;
  {
    // Scoped so the view-model handle is dropped before the field is taken from the property.
    const KLViewModel view_model = KLGetVM();
    prop = ViewModelProp<base::variant::Variant>(view_model, id);
  }
  return std::move(prop).Field<T>(length, chars);
}

template KLValue<bool> ViewModelField(int, size_t, const char*);
template KLValue<std::string> ViewModelField(int, size_t, const char*);

std::shared_ptr<klui::Resources> EnvironmentResources(const klui::View* view, bool inherited) {
  if (!view) return nullptr;
  // The environment returns the entry untyped under the key, and the static cast takes it to be
  // klui::Resources.
  return std::static_pointer_cast<klui::Resources>(
      view->EnvironmentGet(kResourcesEnvironmentKey, inherited));
}

KLValue<klui::Drawable> DrawableFromResource(uint32_t resource_id) {
  std::shared_ptr<klui::Resources> resources =
      EnvironmentResources(klui::Scope<klui::View>::Current(), true);
  if (!resources) return KLValue<klui::Drawable>(klui::Drawable::Empty());
  return resources->GetDrawable(resource_id);
}

}  // namespace advertisements
