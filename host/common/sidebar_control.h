// Stand-in host: the apps the module asked the meeting sidebar to open, for
// the trace layer, tests and the demo. The stand-in records and opens
// nothing. UI thread only.
#ifndef HOST_COMMON_SIDEBAR_CONTROL_H_
#define HOST_COMMON_SIDEBAR_CONTROL_H_

#include <functional>
#include <string>
#include <vector>

#include "base/variant/variant.h"

namespace host {
namespace sidebar {

// One zorvan_common::utils::sidebar::OpenAppWithAppInfo.
struct SidebarOpening {
  base::variant::Variant info;
  // has_extra false: the pointer was null.
  bool has_extra = false;
  base::variant::Variant extra;
  bool flag = false;
  std::string text;
  bool has_second_extra = false;
  base::variant::Variant second_extra;
};

std::vector<SidebarOpening> Openings();

// What OpenAppWithAppInfo answers (fresh: true).
void SetOpenAnswer(bool answer);

// Observers see each opening as it happens. Returns the id that removes it
// (0: an empty callback).
int AddObserver(std::function<void(const SidebarOpening&)> observer);
void RemoveObserver(int observer_id);

// Forgets the openings and answers true again; observers stay.
void Reset();

}  // namespace sidebar
}  // namespace host

#endif  // HOST_COMMON_SIDEBAR_CONTROL_H_
