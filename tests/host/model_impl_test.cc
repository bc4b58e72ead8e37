/*
 * Exercises the framework's ModelImpl event hub and the host's lookup of registered models.
 * Subscriptions are keyed by event id and observer id. The tests pin delivery order, what happens
 * when a callback unsubscribes, subscribes or destroys the model during delivery, removal by
 * observer, and that unhandled calls answer false and leave their output untouched. Further tests
 * check that FakeHost's models are reachable through both module-service lookups, that FakeModel
 * replays scripted answers and logs its calls, and that scope singletons are destroyed newest
 * first and only once.
 */
#include "framework/model/model_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/scope_singleton.h"
#include "framework/module/module_service.h"
#include "host/base/scope_control.h"
#include "host/testing/fake_host.h"

namespace {

using base::variant::Variant;
using framework::ModelImpl;

TEST(ModelImplTest, DeliversToEverySubscriberOfTheEventInOrder) {
  ModelImpl model;
  std::vector<std::string> seen;
  // Subscribe takes the event, the observer and the callback; each callback receives the payload
  // pointer as fired.
  model.Subscribe(7, 1, [&](const Variant* p) { seen.push_back("a" + p->AsString()); });
  // The same event through the located form, with an owned callback; it runs second because it
  // subscribed second.
  model.SubscribeWithLocation(
      7, 2,
      std::make_unique<ModelImpl::EventCallback>(
          [&](const Variant* p) { seen.push_back(p ? "b" : "b-null"); }),
      base::Location());
  // Event 8 is never fired, so "other" must not appear.
  model.Subscribe(8, 3, [&](const Variant*) { seen.push_back("other"); });
  Variant payload("!");
  model.FireEvent(7, &payload);
  model.FireEvent(9, &payload);  // nobody listens
  EXPECT_EQ(seen, (std::vector<std::string>{"a!", "b"}));
}

TEST(ModelImplTest, SubscriberRemovedDuringDeliveryIsSkipped) {
  ModelImpl model;
  std::vector<int> seen;
  model.Subscribe(1, 10, [&](const Variant*) {
    seen.push_back(10);
    // Removing observer 20 during event 1's delivery keeps it from running in this delivery.
    model.Unsubscribe(20ul);       // a later one goes away
    model.Subscribe(1, 30, [&](const Variant*) { seen.push_back(30); });
  });
  model.Subscribe(1, 20, [&](const Variant*) { seen.push_back(20); });
  model.FireEvent(1, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{10}));  // 30 joined after the start
  seen.clear();
  // The second firing runs 10 and then the newly added 30, and 20 still does not run.
  model.FireEvent(1, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{10, 30}));
}

TEST(ModelImplTest, SubscriberMayDestroyTheModelDuringDelivery) {
  auto model = std::make_unique<ModelImpl>();
  int later_calls = 0;
  // The first callback frees the model, so delivery must stop without touching the freed
  // subscriber list, and the second callback never runs.
  model->Subscribe(1, 1, [&](const Variant*) { model.reset(); });
  model->Subscribe(1, 2, [&](const Variant*) { ++later_calls; });
  model->FireEvent(1, nullptr);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(later_calls, 0);
}

TEST(ModelImplTest, UnsubscribeByObserverDropsAllItsSubscriptions) {
  ModelImpl model;
  // Observer 5 subscribes to events 0 to 3, and observer 6 to event 0 only.
  for (unsigned e = 0; e < 4; ++e) model.Subscribe(e, 5, [](const Variant*) {});
  model.Subscribe(0, 6, [](const Variant*) {});
  // This drops only observer 5's event-2 subscription, so its four become three.
  model.Unsubscribe(2, 5ul);
  EXPECT_EQ(model.SubscriptionCountOf(5), 3u);
  // Without an event id, every subscription of observer 5 goes, leaving observer 6's one, which is
  // event 0's only subscriber.
  model.Unsubscribe(5ul);
  EXPECT_EQ(model.SubscriptionCountOf(5), 0u);
  EXPECT_EQ(model.TotalSubscriptionCount(), 1u);
  EXPECT_EQ(model.SubscriberCount(0), 1u);
}

TEST(ModelImplTest, UnhandledCallsAnswerFalse) {
  ModelImpl model;
  Variant out("untouched");
  // With no handler, each call answers false and out keeps its value; AsyncCall returns null.
  EXPECT_FALSE(model.Call(1, nullptr, &out));
  EXPECT_FALSE(model.P2PCall(1, 1, nullptr, &out));
  EXPECT_EQ(model.AsyncCall(1, nullptr), nullptr);
  EXPECT_EQ(out.AsString(), "untouched");
}

TEST(HostModelLookupTest, EveryPathReachesTheSameRegistry) {
  host::testing::FakeHost host;
  auto& meeting = host.Model(514);
  auto* runtime = framework::module::GetModuleService()->GetHostModuleRuntime();
  ASSERT_NE(runtime, nullptr);
  // GetAppModuleModel and the runtime's provider return the very object FakeHost made; an id never
  // added gives null, and RemoveModel takes the model out of the provider.
  EXPECT_EQ(framework::module::GetAppModuleModel(514), &meeting);
  EXPECT_EQ(runtime->GetModelProvider()->ModelOf(514), &meeting);
  EXPECT_EQ(framework::module::GetAppModuleModel(515), nullptr);
  host.RemoveModel(514);
  EXPECT_EQ(runtime->GetModelProvider()->ModelOf(514), nullptr);
}

TEST(FakeModelTest, ScriptedAnswersAndCallLog) {
  host::testing::FakeModel model(514);
  model.SetCallAnswer(29, Variant("meeting-1"));
  // Scripted as unhandled, so Call answers false.
  model.SetCallAnswer(31, Variant(), /*handled=*/false);
  model.SetCallHandler(3, [](const Variant* in, Variant* out) {
    *out = Variant(in ? in->AsInt32() * 2 : -1);
    return true;
  });
  Variant out;
  EXPECT_TRUE(model.Call(29, nullptr, &out));
  EXPECT_EQ(out.AsString(), "meeting-1");
  EXPECT_FALSE(model.Call(31, nullptr, &out));
  Variant arg(21);
  EXPECT_TRUE(model.Call(3, &arg, &out));
  EXPECT_EQ(out.AsInt32(), 42);
  // An id with no script answers false, yet is still logged, and with a null out it is recorded as
  // having no result.
  EXPECT_FALSE(model.Call(99, nullptr, nullptr));
  ASSERT_EQ(model.calls().size(), 4u);
  EXPECT_FALSE(model.calls()[0].in.has_value());
  // The log keeps each input: the third call passed 21.
  EXPECT_EQ(model.calls()[2].in->AsInt32(), 21);
  EXPECT_FALSE(model.calls()[3].with_result);
}

struct Counter : base::ScopeSingletonContext {
  int destroyed = 0;
};

TEST(ScopeSingletonTest, EndOfScopeDestroysNewestFirstOnce) {
  // Static, so the capture-free destroy lambdas can reach them.
  static std::vector<int> order;
  static Counter a, b;
  base::RegisterScopeSingleton(&a, [](base::ScopeSingletonContext* c) {
    static_cast<Counter*>(c)->destroyed++;
    order.push_back(1);
  });
  base::RegisterScopeSingleton(&b, [](base::ScopeSingletonContext* c) {
    static_cast<Counter*>(c)->destroyed++;
    order.push_back(2);
  });
  EXPECT_EQ(base::ScopeSingletonCount(), 2u);
  base::EndSingletonScope();
  // The second EndSingletonScope must find nothing left, so each destroyer runs once.
  base::EndSingletonScope();
  // Newest first: b, registered last, is destroyed first.
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(a.destroyed + b.destroyed, 2);
  EXPECT_EQ(base::ScopeSingletonCount(), 0u);
}

}  // namespace
