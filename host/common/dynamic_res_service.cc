// The stand-in dynamic resource service: packages are directories set by
// the host controls; an update answers with whatever was set for its id.
#include <QDir>
#include <QString>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/base/observer_list.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/ui_thread.h"
#include "host/common/unload_sweep.h"
#include "zorvansdk/dynamic_res_service.h"
#include "zorvansdk/utils/service.h"

namespace host {
namespace dynres {
namespace {

using zorvansdk::IDynamicResDelegate;

struct Package {
  int32_t code = kDynResOk;
  std::string path;
  std::string version;
};

// Registration: one entry per distinct (res_id, delegate) pair. owner records who registered it,
// so the unload sweep can erase the module's entries.
struct Registration {
  std::string res_id;
  IDynamicResDelegate* delegate;
  unload::Owner owner;
};

class PackageService : public zorvansdk::DynamicResService {
 public:
  // Returns -1 for a null or empty id or a null delegate, and 0 otherwise. Registering the same
  // pair twice stores it once, but observers hear both calls, the second with repeated set.
  int32_t AddDynamicResDelegate(const char* res_id,
                                IDynamicResDelegate* delegate) override {
    if (!res_id || !*res_id || !delegate) return -1;
    // Every registration is told, a repeated one too, so that a module that
    // registers again and again shows it.
    const bool repeated = IsRegistered(res_id, delegate);
    if (!repeated) registrations_.push_back({res_id, delegate, unload::OwnerOfCaller()});
    DynResEvent event{DynResEvent::kDelegateAdded, res_id, kDynResOk, "", ""};
    event.repeated = repeated;
    Notify(event);
    return 0;
  }

  // Returns 0 once an answer is posted and -1 if the id is empty or the post fails. The delegates
  // hear the answer on a later turn through Deliver.
  int32_t UpdateDynamicRes(const char* res_id) override {
    if (!res_id || !*res_id) return -1;
    return Post(res_id, DynResEvent::kUpdateRequested) ? 0 : -1;
  }

  // The answer an update of `id` gets now, delivered on a later turn.
  bool Post(const std::string& id, DynResEvent::Kind kind) {
    // The answer is copied now, so a later SetPackage or RemovePackage does not change an answer
    // already posted. An id with no package gets kDynResUnknownPackage with an empty path and
    // version.
    Package answer;
    auto it = packages_.find(id);
    if (it == packages_.end()) {
      answer.code = kDynResUnknownPackage;
    } else {
      answer = it->second;
    }
    // Reset bumps generation_, so a task posted before a Reset sees a mismatch and delivers
    // nothing.
    const uint64_t generation = generation_;
    // The answer is its asker's: the module's unload may drop it unrun.
    if (!host::ui_thread::PostTask(
            [this, generation, id, answer,
             counted = std::make_shared<Counted>(this)]() mutable {
              // Releasing the counter first lowers pending_ before Deliver runs, whether or not
              // the generation still matches.
              counted.reset();
              if (generation != generation_) return;
              Deliver(id, answer);
            })) {
      return false;
    }
    // Only updates the module asked for are recorded, and only once the post succeeded. Pushed
    // updates never appear in requests_.
    if (kind == DynResEvent::kUpdateRequested) requests_.push_back(id);
    // Observers hear of the post at once, with the answer as it stands now, before any delegate
    // hears it.
    Notify({kind, id, answer.code, answer.path, answer.version});
    return true;
  }

  // Removes the delegate under every id it was registered for. The removal event, which carries an
  // empty id, is sent only if at least one entry went.
  void RemoveDynamicResDelegate(IDynamicResDelegate* delegate) override {
    const size_t before = registrations_.size();
    registrations_.erase(
        std::remove_if(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) {
                         return r.delegate == delegate;
                       }),
        registrations_.end());
    if (registrations_.size() != before) {
      Notify({DynResEvent::kDelegateRemoved, "", kDynResOk, "", ""});
    }
  }

  // True only for an exact pair: the same delegate under another id does not count.
  bool IsRegistered(const std::string& res_id,
                    const IDynamicResDelegate* delegate) const {
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) {
                         return r.res_id == res_id && r.delegate == delegate;
                       });
  }

  size_t Count(const std::string& res_id) const {
    return static_cast<size_t>(std::count_if(
        registrations_.begin(), registrations_.end(),
        [&](const Registration& r) { return r.res_id == res_id; }));
  }

  // Replaces any earlier package for the id. It affects only answers posted afterwards.
  void SetPackage(const std::string& res_id, Package package) {
    packages_[res_id] = std::move(package);
  }
  void RemovePackage(const std::string& res_id) { packages_.erase(res_id); }
  std::vector<std::string> requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  size_t pending() const { return pending_; }
  ObserverList<DynResEvent>& observers() { return observers_; }

  size_t ForgetModules() { return unload::EraseModuleRecords(registrations_); }
  size_t CountModules() const { return unload::CountModuleRecords(registrations_); }

  // The generation is bumped before pending_ is zeroed. Counted objects from older posts then skip
  // their decrement, so with 2 answers pending, Reset leaves 0 and their later release still
  // leaves 0 instead of wrapping below it.
  void Reset() {
    ++generation_;
    pending_ = 0;
    packages_.clear();
    registrations_.clear();
    requests_.clear();
    observers_.Clear();
  }

 private:
  // An answer not yet delivered, from its post until it runs or is dropped.
  class Counted {
   public:
    // Counts an answer as pending from its post and remembers the generation it belongs to.
    explicit Counted(PackageService* service)
        : service_(service), generation_(service->generation_) {
      ++service_->pending_;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    // Lowers the count only if no Reset has happened since the post.
    ~Counted() {
      if (generation_ == service_->generation_) --service_->pending_;
    }

   private:
    PackageService* const service_;
    const uint64_t generation_;
  };

  void Notify(const DynResEvent& event) { observers_.Notify(event); }

  // Reaches only the delegates registered for the id when the answer runs, not those registered
  // when it was posted.
  void Deliver(const std::string& res_id, const Package& answer) {
    // A delegate may remove itself or others while being told.
    std::vector<IDynamicResDelegate*> snapshot;
    for (const Registration& r : registrations_) {
      if (r.res_id == res_id) snapshot.push_back(r.delegate);
    }
    for (IDynamicResDelegate* delegate : snapshot) {
      // Skips a delegate that an earlier delegate in this loop removed. Without this check it
      // would be called after removal.
      if (!IsRegistered(res_id, delegate)) continue;
      // Observers hear each delivery before the delegate's own callback runs.
      Notify({DynResEvent::kUpdateDelivered, res_id, answer.code, answer.path,
              answer.version});
      // The strings point into this call's copies and are valid only for the length of the call.
      delegate->OnDynamicResUpdateComplete(answer.code, answer.path.c_str(),
                                           res_id.c_str(),
                                           answer.version.c_str());
    }
  }

  // Keyed by res_id; an absent key makes an update answer kDynResUnknownPackage.
  std::map<std::string, Package> packages_;
  std::vector<Registration> registrations_;
  std::vector<std::string> requests_;
  ObserverList<DynResEvent> observers_;
  // Answers posted before a Reset carry an older generation and are dropped.
  uint64_t generation_ = 0;
  // Answers posted in the current generation that have not yet run or been dropped.
  size_t pending_ = 0;
};

// Allocated once and never deleted, so posted tasks and unload sweeps can still reach it during
// static destruction.
PackageService& Service() {
  static auto* service = new PackageService();
  return *service;
}

// When false, GetDynamicResService returns null; Reset sets it back to true.
std::atomic<bool> g_available{true};

// Registers the forget and count callbacks with the unload sweep, under the singular and plural
// labels it uses.
[[maybe_unused]] const bool g_swept = unload::JoinSweep(
    {"package listener", "package listeners", 90, [] { return Service().ForgetModules(); },
     [] { return Service().CountModules(); }});

}  // namespace

// Creates the directory with its parents first. On an empty dir or a failed mkpath it returns
// false and leaves the package table unchanged.
bool PreparePackage(const std::string& res_id, const std::string& dir,
                    const std::string& version) {
  if (dir.empty() || !QDir().mkpath(QString::fromStdString(dir))) return false;
  SetPackage(res_id, dir, kDynResOk, version);
  return true;
}

// Takes any code, so a failing answer can be set with no directory created.
void SetPackage(const std::string& res_id, const std::string& dir,
                int32_t code, const std::string& version) {
  Service().SetPackage(res_id, {code, dir, version});
}

void RemovePackage(const std::string& res_id) {
  Service().RemovePackage(res_id);
}

// A pushed update is posted like a requested one but is not added to UpdateRequests.
bool PushUpdate(const std::string& res_id) {
  if (res_id.empty()) return false;
  return Service().Post(res_id, DynResEvent::kUpdatePushed);
}

std::vector<std::string> UpdateRequests() { return Service().requests(); }
void ClearUpdateRequests() { Service().ClearRequests(); }
size_t PendingUpdateCount() { return Service().pending(); }

size_t DelegateCount(const std::string& res_id) {
  return Service().Count(res_id);
}

bool IsRegistered(const std::string& res_id,
                  const zorvansdk::IDynamicResDelegate* delegate) {
  return Service().IsRegistered(res_id, delegate);
}

void SetObserver(std::function<void(const DynResEvent&)> observer) {
  Service().observers().Set(std::move(observer));
}

ObserverId AddObserver(std::function<void(const DynResEvent&)> observer) {
  return Service().observers().Add(std::move(observer));
}

void RemoveObserver(ObserverId id) { Service().observers().Remove(id); }

void SetServiceAvailable(bool available) { g_available = available; }

// Clears the service and makes it available again.
void Reset() {
  Service().Reset();
  g_available = true;
}

}  // namespace dynres
}  // namespace host

namespace zorvansdk {
namespace utils {
namespace service {

// Returns null while the service is switched off; otherwise always the same instance.
DynamicResService* GetDynamicResService() {
  if (!host::dynres::g_available) return nullptr;
  return &host::dynres::Service();
}

}  // namespace service
}  // namespace utils
}  // namespace zorvansdk
