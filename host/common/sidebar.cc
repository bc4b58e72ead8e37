/*
 * Records every request to open an app in the meeting sidebar, in order, and passes each one to
 * the observers. Each request is answered with a value the host can set. ConvertToIMShareAppInfo
 * builds app information by copying the keys it knows. The control functions read the record and
 * reset it.
 */
#include "zorvan_common/utils/sidebar.h"

#include <utility>

#include "host/base/observer_list.h"
#include "host/common/sidebar_control.h"

namespace host {
namespace sidebar {
namespace {

struct Sidebar {
  std::vector<SidebarOpening> openings;
  // Starts as true and goes back to true on Reset.
  bool answer = true;
  ObserverList<SidebarOpening> observers;
};

Sidebar& GetSidebar() {
  static auto* sidebar = new Sidebar();
  return *sidebar;
}

}  // namespace

// Returns a copy, so the caller's vector does not change as later openings arrive.
std::vector<SidebarOpening> Openings() { return GetSidebar().openings; }

void SetOpenAnswer(bool answer) { GetSidebar().answer = answer; }

int AddObserver(std::function<void(const SidebarOpening&)> observer) {
  return GetSidebar().observers.Add(std::move(observer));
}

void RemoveObserver(int observer_id) { GetSidebar().observers.Remove(observer_id); }

// Observers are left registered.
void Reset() {
  GetSidebar().openings.clear();
  GetSidebar().answer = true;
}

}  // namespace sidebar
}  // namespace host

namespace zorvan_common {
namespace utils {

// The stand-in's app information: the app box's keys it knows, as given.
base::variant::Variant ConvertToIMShareAppInfo(const base::variant::Variant& app) {
  // Input that is not a map yields an empty map rather than null.
  base::variant::Variant info = base::variant::Variant::EmptyMap();
  if (!app.IsMap()) return info;
  // Only these four keys are copied, and a missing one is skipped. For example, {"url": u,
  // "color": 1} becomes {"url": u}.
  for (const char* key : {"open_app_id", "extension_id", "url", "app_name"}) {
    if (const base::variant::Variant* value = app.Get(key)) info.Set(key, *value);
  }
  return info;
}

namespace sidebar {

bool OpenAppWithAppInfo(const base::variant::Variant& info,
                        const base::variant::Variant* extra, bool flag,
                        const std::string& text,
                        const base::variant::Variant* second_extra) {
  host::sidebar::SidebarOpening opening;
  opening.info = info;
  // has_extra separates a null pointer from a pointer to an empty variant.
  opening.has_extra = extra != nullptr;
  if (extra) opening.extra = *extra;
  opening.flag = flag;
  opening.text = text;
  opening.has_second_extra = second_extra != nullptr;
  if (second_extra) opening.second_extra = *second_extra;
  auto& sidebar = host::sidebar::GetSidebar();
  // The opening is recorded before observers run, so an observer that calls Openings already sees
  // it.
  sidebar.openings.push_back(opening);
  sidebar.observers.Notify(opening);
  // The answer is read after the observers have run, so an observer calling SetOpenAnswer changes
  // this call's result.
  return sidebar.answer;
}

}  // namespace sidebar
}  // namespace utils
}  // namespace zorvan_common
