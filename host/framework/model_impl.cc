/*
 * Gives models event subscription: subscribers are kept per event number, each with a shared
 * callback, a shared alive flag and whether module code subscribed it. FireEvent first tells a
 * process-wide fire observer, then calls a copy of the event's subscriptions and skips any whose
 * flag has gone false meanwhile; unsubscribing and destruction clear the flags so that a delivery
 * in progress stops calling them. The call, state and type methods are stubs returning false,
 * null, 0 or an empty variant. ModelImplAccess lets the host drop and count the subscriptions made
 * from module code.
 */
#include "framework/model/model_impl.h"

#include <algorithm>

#include "host/common/unload_sweep.h"
#include "host/framework/model_impl_access.h"

namespace framework {
namespace {
ModelImpl::FireObserver& GetFireObserver() {
  // One observer for all models; SetFireObserver replaces it, and it is never freed.
  static auto* observer = new ModelImpl::FireObserver();
  return *observer;
}
}  // namespace

void ModelImpl::SetFireObserver(FireObserver observer) {
  GetFireObserver() = std::move(observer);
}

ModelImpl::ModelImpl() = default;

ModelImpl::~ModelImpl() {
  // A delivery in progress holds its own snapshot; mark every entry dead so
  // that it stops calling into a destroyed subscriber set.
  for (auto& [event, subs] : subscriptions_) {
    for (Subscription& s : subs) *s.alive = false;
  }
}

void ModelImpl::Init() {}
void ModelImpl::UnInit() {}

namespace {

bool ByModule() {
  // Ownership is taken from the caller at subscribe time and stored with each subscription.
  return host::unload::OwnerOfCaller() == host::unload::Owner::kModule;
}

}  // namespace

void ModelImpl::Subscribe(unsigned event, unsigned long observer,
                          EventCallback callback) {
  // Empty callbacks are ignored; the same observer may subscribe to an event more than once, and
  // each entry is called.
  if (!callback) return;
  subscriptions_[event].push_back(
      {observer, std::make_shared<EventCallback>(std::move(callback)),
       std::make_shared<bool>(true), ByModule()});
}

void ModelImpl::SubscribeWithLocation(unsigned event, unsigned long observer,
                                      std::unique_ptr<EventCallback> callback,
                                      const base::Location&) {
  // Both a null pointer and an empty function are rejected; the location is not used.
  if (!callback || !*callback) return;
  subscriptions_[event].push_back(
      {observer, std::shared_ptr<EventCallback>(std::move(callback)),
       std::make_shared<bool>(true), ByModule()});
}

void ModelImpl::Unsubscribe(unsigned event, unsigned long observer) {
  auto it = subscriptions_.find(event);
  if (it == subscriptions_.end()) return;
  auto& subs = it->second;
  // Removes every entry of this observer for the event and clears their flags.
  subs.erase(std::remove_if(subs.begin(), subs.end(),
                            [observer](const Subscription& s) {
                              if (s.observer != observer) return false;
                              *s.alive = false;
                              return true;
                            }),
             subs.end());
  // Erasing the emptied event keeps the map free of empty vectors, so SubscriberCount falls back
  // to 0 through the missing key.
  if (subs.empty()) subscriptions_.erase(it);
}

void ModelImpl::Unsubscribe(unsigned long observer) {
  for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
    auto& subs = it->second;
    subs.erase(std::remove_if(subs.begin(), subs.end(),
                              [observer](const Subscription& s) {
                                if (s.observer != observer) return false;
                                *s.alive = false;
                                return true;
                              }),
               subs.end());
    // erase returns the next iterator, so the loop stays valid while entries are removed.
    it = subs.empty() ? subscriptions_.erase(it) : std::next(it);
  }
}

bool ModelImpl::Call(int, const base::variant::Variant*,
                     base::variant::Variant*) {
  return false;
}

bool ModelImpl::P2PCall(int, unsigned long, const base::variant::Variant*,
                        base::variant::Variant*) {
  return false;
}

ModelImpl::Future ModelImpl::AsyncCall(int, const base::variant::Variant*) {
  return nullptr;
}

int ModelImpl::type() const { return 0; }

base::variant::Variant ModelImpl::GetStateOf(int) const {
  return base::variant::Variant();
}

void ModelImpl::FireEvent(unsigned event,
                          const base::variant::Variant* payload) {
  // The fire observer runs even when the event has no subscribers, and the payload may be null.
  if (GetFireObserver()) GetFireObserver()(*this, event, payload);
  auto it = subscriptions_.find(event);
  if (it == subscriptions_.end()) return;
  // Copy: callbacks may subscribe, unsubscribe or destroy this model.
  const std::vector<Subscription> snapshot = it->second;
  for (const Subscription& s : snapshot) {
    if (*s.alive) (*s.callback)(payload);
  }
}

size_t ModelImpl::SubscriberCount(unsigned event) const {
  auto it = subscriptions_.find(event);
  // Counts entries, so an observer that subscribed twice counts as two.
  return it == subscriptions_.end() ? 0 : it->second.size();
}

size_t ModelImpl::SubscriptionCountOf(unsigned long observer) const {
  size_t n = 0;
  for (const auto& [event, subs] : subscriptions_) {
    for (const Subscription& s : subs) n += s.observer == observer ? 1 : 0;
  }
  return n;
}

size_t ModelImpl::TotalSubscriptionCount() const {
  size_t n = 0;
  for (const auto& [event, subs] : subscriptions_) n += subs.size();
  return n;
}

}  // namespace framework

namespace host {

size_t ModelImplAccess::ForgetModuleSubscriptions(framework::ModelImpl& model) {
  std::vector<framework::ModelImpl::Subscription> dropped;
  for (auto it = model.subscriptions_.begin(); it != model.subscriptions_.end();) {
    auto& subs = it->second;
    // stable_partition keeps the host's subscriptions in their order at the front and moves the
    // module's to the tail, which is then emptied.
    const auto module_ones = std::stable_partition(
        subs.begin(), subs.end(), [](const auto& s) { return !s.by_module; });
    for (auto s = module_ones; s != subs.end(); ++s) {
      *s->alive = false;
      dropped.push_back(std::move(*s));
    }
    subs.erase(module_ones, subs.end());
    it = subs.empty() ? model.subscriptions_.erase(it) : std::next(it);
  }
  // The callbacks go last: what they hold may subscribe again as it goes.
  return dropped.size();
}

size_t ModelImplAccess::CountModuleSubscriptions(const framework::ModelImpl& model) {
  size_t count = 0;
  for (const auto& [event, subs] : model.subscriptions_) {
    // Counts every entry made from module code; this is the number ForgetModuleSubscriptions would
    // drop.
    for (const auto& s : subs) count += s.by_module ? 1 : 0;
  }
  return count;
}

}  // namespace host
