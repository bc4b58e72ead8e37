// Creators of native views by view type. A module registers its creators
// when it is loaded; the library creates the native side of a leaf view
// through here.
#ifndef KLUI_KL_QT_VIEW_CUSTOMIZABLE_FACTORY_H_
#define KLUI_KL_QT_VIEW_CUSTOMIZABLE_FACTORY_H_

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace klui {

class NativeView;

class KLQtViewCustomizableFactory {
 public:
  // Makes the native view; with a parent, the creator puts it into the
  // parent at index.
  using Creator = std::function<NativeView*(NativeView* parent, int index)>;

  static KLQtViewCustomizableFactory* Instance();

  // A later registration of the same type replaces the earlier one.
  void RegisterCreator(const std::string& view_type, Creator creator);
  bool HasCreator(const std::string& view_type) const;
  // Null when no creator is registered for the type.
  NativeView* Create(const std::string& view_type, NativeView* parent, int index) const;
  // Forgets every creator (their code may be about to go).
  void Clear();

 private:
  KLQtViewCustomizableFactory();

  mutable std::mutex lock_;
  std::map<std::string, Creator> creators_;
};

}  // namespace klui

#endif  // KLUI_KL_QT_VIEW_CUSTOMIZABLE_FACTORY_H_
