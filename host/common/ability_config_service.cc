// The stand-in ability-configuration service: a list of (key, delegate)
// registrations, told of a change when the host controls say so.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/base/observer_list.h"
#include "host/common/ability_config_control.h"
#include "host/common/unload_sweep.h"
#include "zorvansdk/ability_config_service.h"
#include "zorvansdk/utils/service.h"

namespace host {
namespace ability_config {
namespace {

using zorvansdk::AbilityConfigKey;
using zorvansdk::IAbilityConfigDelegate;

// One key registration: a delegate may hold many keys but each (group id, id) only once. owner is
// taken from unload::OwnerOfCaller at registration and used by the module sweep helpers.
struct Registration {
  AbilityConfigKey key;
  IAbilityConfigDelegate* delegate;
  unload::Owner owner;
};

bool SameKey(const AbilityConfigKey& key, const std::string& group_id,
             const std::string& id) {
  // The flag is not part of the key's identity: the same (group id, id) with a different flag
  // counts as already registered.
  return key.group_id == group_id && key.id == id;
}

class ConfigService : public zorvansdk::AbilityConfigService {
 public:
  void RegisterAbilityConfigDelegate(
      IAbilityConfigDelegate* delegate,
      const std::vector<AbilityConfigKey>& keys) override {
    if (!delegate) return;
    for (const AbilityConfigKey& key : keys) {
      // A key this delegate already holds is skipped silently, with no event, so registering twice
      // keeps the first flag.
      if (Find(key.group_id, key.id, delegate) != registrations_.end()) {
        continue;
      }
      registrations_.push_back({key, delegate, unload::OwnerOfCaller()});
      Tell(AbilityConfigEvent::Kind::kRegistered, key, delegate);
    }
  }

  void UnregisterAbilityConfigDelegate(IAbilityConfigDelegate* delegate,
                                       const std::string& group_id,
                                       const std::string& id) override {
    auto it = Find(group_id, id, delegate);
    if (it == registrations_.end()) return;
    // Copied before erase so the event can report the removed key and its flag.
    const Registration gone = *it;
    registrations_.erase(it);
    Tell(AbilityConfigEvent::Kind::kRemoved, gone.key, gone.delegate);
  }

  size_t Notify(const std::string& group_id, const std::string& id) {
    // A delegate may register or remove itself or others while being told.
    std::vector<Registration> snapshot;
    for (const Registration& r : registrations_) {
      if (SameKey(r.key, group_id, id)) snapshot.push_back(r);
    }
    size_t told = 0;
    for (const Registration& r : snapshot) {
      // Each delegate is checked against the live list just before its turn, so one removed by an
      // earlier delegate's callback is skipped, and one added meanwhile is not told this time.
      if (Find(group_id, id, r.delegate) == registrations_.end()) continue;
      // Observers hear kNotified before the delegate itself is called.
      Tell(AbilityConfigEvent::Kind::kNotified, r.key, r.delegate);
      // A local copy of the key is handed to the callback, carrying the flag the delegate
      // registered with.
      const AbilityConfigKey key = r.key;
      r.delegate->OnAbilityConfigChanged(key);
      ++told;
    }
    return told;
  }

  size_t Count(const std::string& group_id, const std::string& id) const {
    return static_cast<size_t>(std::count_if(
        registrations_.begin(), registrations_.end(),
        [&](const Registration& r) { return SameKey(r.key, group_id, id); }));
  }

  // Counts registrations, not delegates: one delegate on three keys adds 3.
  size_t Total() const { return registrations_.size(); }

  bool Holds(const std::string& group_id, const std::string& id,
             const IAbilityConfigDelegate* delegate) const {
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) {
                         return r.delegate == delegate &&
                                SameKey(r.key, group_id, id);
                       });
  }

  ObserverList<AbilityConfigEvent>& observers() { return observers_; }

  // Drops registrations without telling observers or delegates; the availability flag is reset by
  // the free Reset.
  void Reset() { registrations_.clear(); }
  size_t ForgetModules() { return unload::EraseModuleRecords(registrations_); }
  size_t CountModules() const { return unload::CountModuleRecords(registrations_); }

 private:
  // Linear search on delegate identity and key; at most one entry matches because registration
  // skips duplicates.
  std::vector<Registration>::iterator Find(
      const std::string& group_id, const std::string& id,
      const IAbilityConfigDelegate* delegate) {
    return std::find_if(registrations_.begin(), registrations_.end(),
                        [&](const Registration& r) {
                          return r.delegate == delegate &&
                                 SameKey(r.key, group_id, id);
                        });
  }

  void Tell(AbilityConfigEvent::Kind kind, const AbilityConfigKey& key,
            const IAbilityConfigDelegate* delegate) {
    AbilityConfigEvent event;
    event.kind = kind;
    event.group_id = key.group_id;
    event.id = key.id;
    event.flag = key.flag;
    event.delegate = delegate;
    // Observers run synchronously, inside the register, remove or notify call that caused the
    // event.
    observers_.Notify(event);
  }

  std::vector<Registration> registrations_;
  ObserverList<AbilityConfigEvent> observers_;
};

ConfigService& Service() {
  // Heap-allocated and never freed, so it is live whenever the sweep callbacks or a late caller
  // reach it.
  static auto* service = new ConfigService();
  return *service;
}

// Gates only the getter at the end of this file; registrations and the host controls keep working
// while it is false.
bool g_available = true;

// Evaluated during static initialisation to enroll this service's forget and count callbacks in
// the unload sweep.
[[maybe_unused]] const bool g_swept =
    unload::JoinSweep({"configuration listener", "configuration listeners", 80,
                       [] { return Service().ForgetModules(); },
                       [] { return Service().CountModules(); }});

}  // namespace

const char* AbilityConfigEventName(AbilityConfigEvent::Kind kind) {
  switch (kind) {
    case AbilityConfigEvent::Kind::kRegistered:
      return "registered";
    case AbilityConfigEvent::Kind::kRemoved:
      return "removed";
    case AbilityConfigEvent::Kind::kNotified:
      return "notified";
  }
  return "";
}

size_t Notify(const std::string& group_id, const std::string& id) {
  return Service().Notify(group_id, id);
}

size_t DelegateCount(const std::string& group_id, const std::string& id) {
  return Service().Count(group_id, id);
}

size_t TotalDelegateCount() { return Service().Total(); }

bool IsRegistered(const std::string& group_id, const std::string& id,
                  const zorvansdk::IAbilityConfigDelegate* delegate) {
  return Service().Holds(group_id, id, delegate);
}

int AddObserver(std::function<void(const AbilityConfigEvent&)> observer) {
  // Returns 0 for an empty callback, as ObserverList::Add does.
  return Service().observers().Add(std::move(observer));
}

void RemoveObserver(int observer_id) {
  Service().observers().Remove(observer_id);
}

void SetServiceAvailable(bool available) { g_available = available; }

void Reset() {
  Service().Reset();
  g_available = true;
}

}  // namespace ability_config
}  // namespace host

namespace zorvansdk {
namespace utils {
namespace service {

AbilityConfigService* GetAbilityConfigService() {
  // Null while unavailable; once the service is available again, callers get the same instance
  // with its registrations intact.
  if (!host::ability_config::g_available) return nullptr;
  return &host::ability_config::Service();
}

}  // namespace service
}  // namespace utils
}  // namespace zorvansdk
