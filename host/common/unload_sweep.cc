#include "host/common/unload_sweep.h"

#include <algorithm>
#include <vector>

#include "host/common/common_log.h"
#include "host/common/run_observer.h"
#include "host/common/ui_thread.h"

namespace host {
namespace unload {
namespace {

std::vector<LeftoverKind>& Kinds() {
  static auto* kinds = new std::vector<LeftoverKind>();
  return *kinds;
}

std::string Counted(const LeftoverKind& kind, size_t count) {
  return std::to_string(count) + " " + (count == 1 ? kind.one : kind.many);
}

}  // namespace

Owner OwnerOfCaller() {
  return ui_thread::OnUiThread() && !InStandInWork() ? Owner::kModule : Owner::kHost;
}

bool JoinSweep(const LeftoverKind& kind) {
  std::vector<LeftoverKind>& kinds = Kinds();
  // Equal ranks keep the order they joined in.
  kinds.insert(std::upper_bound(kinds.begin(), kinds.end(), kind,
                                [](const LeftoverKind& a, const LeftoverKind& b) {
                                  return a.rank < b.rank;
                                }),
               kind);
  return true;
}

std::string SweepModuleLeftovers() {
  const std::vector<LeftoverKind> kinds = Kinds();
  std::vector<size_t> dropped(kinds.size(), 0);
  // What goes may leave something new as it goes (a destructor of the
  // module's that asks again): swept again until a round finds nothing.
  for (int round = 0; round < kMaxSweepRounds; ++round) {
    bool found = false;
    for (size_t i = 0; i < kinds.size(); ++i) {
      const size_t count = kinds[i].forget();
      dropped[i] += count;
      found = found || count > 0;
    }
    if (!found) break;
  }
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (dropped[i] == 0 || !kinds[i].told) continue;
    ZV_HOST_LOG(1, "left by the module at its unload, dropped unrun: " +
                       Counted(kinds[i], dropped[i]));
  }
  // The last round's drops may have left nothing.
  std::string left;
  for (const LeftoverKind& kind : kinds) {
    const size_t count = kind.count();
    if (count > 0) left += (left.empty() ? "" : ", ") + Counted(kind, count);
  }
  if (left.empty()) return std::string();
  const std::string fault = "what the module left still left more after " +
                            std::to_string(kMaxSweepRounds) + " rounds of its sweep";
  ZV_HOST_LOG(1, fault + ", what remains: " + left);
  return fault;
}

}  // namespace unload
}  // namespace host
