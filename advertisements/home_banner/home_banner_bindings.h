// How the declarative banner reads its view model and its environment: a
// property or state, or one member of a property, as a typed value that
// follows it, and drawables from the host's resources.
#ifndef ADVERTISEMENTS_HOME_BANNER_HOME_BANNER_BINDINGS_H_
#define ADVERTISEMENTS_HOME_BANNER_HOME_BANNER_BINDINGS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/variant/variant.h"
#include "klui/drawable.h"
#include "klui/kl_value.h"
#include "klui/resources.h"
#include "klui/view.h"
#include "klui/view_model_handle.h"

namespace advertisements {

// The environment key of the host's resources: the mangled name of
// klui::Resources.
inline constexpr char kResourcesEnvironmentKey[] = "N4klui9ResourcesE";

// Follows the property or state `id` of the view model without keeping the
// view model alive; with no view model, the empty variant for good.
// T is base::variant::Variant, std::string or bool.
template <class T>
KLValue<T> ViewModelProp(const KLViewModel& view_model, int id);

extern template KLValue<base::variant::Variant> ViewModelProp(const KLViewModel&, int);
extern template KLValue<std::string> ViewModelProp(const KLViewModel&, int);
extern template KLValue<bool> ViewModelProp(const KLViewModel&, int);

// The member `name` (length and characters) of property `id` of the view
// model of the widget being built. T is bool or std::string.
template <class T>
KLValue<T> ViewModelField(int id, size_t length, const char* chars);

extern template KLValue<bool> ViewModelField(int, size_t, const char*);
extern template KLValue<std::string> ViewModelField(int, size_t, const char*);

template <class T, size_t N>
KLValue<T> ViewModelField(int id, const char (&name)[N]) {
  return ViewModelField<T>(id, N - 1, name);
}

// The resources in the view's environment, sharing their ownership; null
// when there are none or no view.
std::shared_ptr<klui::Resources> EnvironmentResources(const klui::View* view, bool inherited);

// The drawable with that resource id from the resources of the view being
// built; the empty drawable when there are none.
KLValue<klui::Drawable> DrawableFromResource(uint32_t resource_id);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_HOME_BANNER_BINDINGS_H_
