// A declarative view node as far as values need it: an environment of
// shared entries by key, inherited from the parent, and the scope that names
// the view being built.
#ifndef KLUI_VIEW_H_
#define KLUI_VIEW_H_

#include <map>
#include <memory>
#include <string>

namespace klui {

class View {
 public:
  View() = default;
  explicit View(View* parent) : parent_(parent) {}
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  virtual ~View();

  // The entry stored under the key; with `inherited`, the nearest
  // ancestor's when this view has none. Null when nobody has one.
  std::shared_ptr<void> EnvironmentGet(const std::string& key, bool inherited) const;
  void EnvironmentSet(const std::string& key, std::shared_ptr<void> entry);

  View* parent() const { return parent_; }

 private:
  View* parent_ = nullptr;
  std::map<std::string, std::shared_ptr<void>> environment_;
};

template <class T>
class Scope;

// Names the view being built for as long as it lives; scopes nest.
template <>
class Scope<View> {
 public:
  explicit Scope(View* view);
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope();

  // The view of the innermost live scope; null outside any.
  static View* Current();

 private:
  View* previous_;
};

}  // namespace klui

#endif  // KLUI_VIEW_H_
