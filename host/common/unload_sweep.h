// What the host lets go of when it unloads a module's library: every record
// of its services whose callable is the module's code, which would otherwise
// run or be destroyed after that code has left the process. Each service
// marks its records as it takes them and joins the sweep from its own file;
// the sweep itself is one loop, here. UI thread only, but for the mark.
#ifndef HOST_COMMON_UNLOAD_SWEEP_H_
#define HOST_COMMON_UNLOAD_SWEEP_H_

#include <cstddef>
#include <string>

namespace host {
namespace unload {

// Whose code a record holds. The host's records outlive the module.
enum class Owner { kHost, kModule };

// The owner of what the caller registers now: the host inside the
// stand-in's own work (ScopedStandInWork) and on any thread but the UI
// thread, else the module, whose calls are the only others the services
// take. What the stand-in hands back later on the module's behalf (a reply,
// a download's end) takes the owner of the record it answers instead.
// Safe from any thread.
Owner OwnerOfCaller();

// One kind of record the module may leave behind.
struct LeftoverKind {
  // How the unload's lines name one and several of them, such as "timer"
  // and "timers".
  const char* one;
  const char* many;
  // Kinds are swept by rank, lowest first: what goes first may still let
  // the rest go the module's own way.
  int rank;
  // Drops every record of the kind the module owns, unrun, and returns how
  // many. What they hold may leave more as it goes.
  size_t (*forget)();
  // How many records of the kind the module owns, left as they are.
  size_t (*count)();
  // False: dropped without a word (an alert nobody may have answered).
  bool told = true;
};

// Adds a kind to the sweep; meant for a static initializer of the
// service's own file. Returns true.
bool JoinSweep(const LeftoverKind& kind);

// Sweeps in rounds until a round finds nothing, at most this many.
inline constexpr int kMaxSweepRounds = 64;

// The module is about to be unloaded: sweeps every kind, each told in one
// level-1 line "left by the module at its unload, dropped unrun: N KIND"
// unless it is untold. Empty when nothing of the module is left; else the
// cap was reached, and what is still left is told at level 1 and the
// unload's fault returned.
std::string SweepModuleLeftovers();

// Erases from `records` (a container of records with an `owner`) those the
// module owns; returns how many.
template <class Records>
size_t EraseModuleRecords(Records& records) {
  size_t erased = 0;
  for (auto it = records.begin(); it != records.end();) {
    if (it->owner == Owner::kModule) {
      it = records.erase(it);
      ++erased;
    } else {
      ++it;
    }
  }
  return erased;
}

// How many of `records` the module owns.
template <class Records>
size_t CountModuleRecords(const Records& records) {
  size_t count = 0;
  for (const auto& record : records) count += record.owner == Owner::kModule ? 1 : 0;
  return count;
}

}  // namespace unload
}  // namespace host

#endif  // HOST_COMMON_UNLOAD_SWEEP_H_
