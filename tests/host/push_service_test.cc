/*
 * Checks the server push service: delegates register for a push type through the service pointer,
 * and host::push::DeliverPush hands one payload to every delegate of that type, in registration
 * order. DeliverPush returns how many delegates it reached. The registry is shared across the
 * process and outlives a test, so the fixture resets it on both sides of each test. A push from
 * another thread is not delivered at once; it is queued for the UI thread and reaches delegates
 * only when that thread's queue runs.
 */
#include "host/common/push_control.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/common/ui_thread.h"
#include "host/testing/fake_host.h"
#include "zorvansdk/utils/service.h"

namespace {

using zorvansdk::IServerPushService;
using zorvansdk::IXmppCommonPushDelegate;

// Each call appends "name:type:payload" to a log shared by all receivers, so a test reads the
// cross-receiver order from one vector; on_push runs after the entry is written, letting a test
// re-enter the service mid-delivery.
class Receiver : public IXmppCommonPushDelegate {
 public:
  Receiver(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  ~Receiver() = default;

  void OnXmppCommonPushResult(int32_t push_type,
                              const base::json::JsonValue& payload) override {
    log_->push_back(name_ + ":" + std::to_string(push_type) + ":" +
                    payload.ToString());
    if (on_push) on_push();
  }

  std::function<void()> on_push;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class PushServiceTest : public ::testing::Test {
 protected:
  // The registry holds raw pointers to the fixture's receivers, which die after TearDown, so it
  // must be emptied before then and must not carry entries from an earlier test.
  void SetUp() override { host::push::Reset(); }
  void TearDown() override { host::push::Reset(); }

  IServerPushService* service() {
    return zorvansdk::utils::service::GetServerPushService();
  }

  std::vector<std::string> log_;
  Receiver a_{"a", &log_};
  Receiver b_{"b", &log_};
  Receiver c_{"c", &log_};
};

TEST_F(PushServiceTest, PushReachesEveryDelegateOfItsTypeInOrder) {
  ASSERT_NE(service(), nullptr);
  // b is registered before a, so the expected log lists b first: delivery follows registration
  // order, not name.
  EXPECT_TRUE(service()->RegisterXmppCommonPushDelegate(21, &b_));
  EXPECT_TRUE(service()->RegisterXmppCommonPushDelegate(21, &a_));
  EXPECT_TRUE(service()->RegisterXmppCommonPushDelegate(22, &c_));
  EXPECT_TRUE(service()->RegisterXmppCommonPushDelegate(22, &a_));

  // Only b and a are registered for 21; c is on 22 alone, so the count is 2. The payload is
  // re-serialised by ToString and comes out in the same compact form it went in.
  EXPECT_EQ(host::push::DeliverPush(
                21, R"({"task_id":"t1","material_id":"m1","tc_type":2})"),
            2u);
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "b:21:{\"task_id\":\"t1\",\"material_id\":\"m1\","
                      "\"tc_type\":2}",
                      "a:21:{\"task_id\":\"t1\",\"material_id\":\"m1\","
                      "\"tc_type\":2}"}));
  log_.clear();
  // A type with no delegates reaches nobody, returns 0 and writes nothing.
  EXPECT_EQ(host::push::DeliverPush(23, "{}"), 0u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(PushServiceTest, RegistrationsAreChecked) {
  // A null delegate is refused. Registering the same pair twice keeps one entry. Unregistering
  // with the wrong type, or a delegate never registered, returns false.
  EXPECT_FALSE(service()->RegisterXmppCommonPushDelegate(21, nullptr));
  EXPECT_TRUE(service()->RegisterXmppCommonPushDelegate(21, &a_));
  EXPECT_FALSE(service()->RegisterXmppCommonPushDelegate(21, &a_));
  EXPECT_EQ(host::push::DelegateCount(21), 1u);
  EXPECT_FALSE(service()->UnregisterXmppCommonPushDelegate(22, &a_));
  EXPECT_FALSE(service()->UnregisterXmppCommonPushDelegate(21, &b_));
  EXPECT_TRUE(service()->UnregisterXmppCommonPushDelegate(21, &a_));
  EXPECT_FALSE(host::push::IsRegistered(21, &a_));

  host::push::DeliverPush(21, "{}");
  EXPECT_TRUE(log_.empty());
}

TEST_F(PushServiceTest, PayloadThatIsNotJsonArrivesAsNull) {
  host::testing::FakeHost fake_host;
  service()->RegisterXmppCommonPushDelegate(21, &a_);
  // Text that does not parse still counts as delivered and reaches the delegate as null, with a
  // level-3 log line; "[1]" parses, so it passes through as an array even though it is not an
  // object.
  EXPECT_EQ(host::push::DeliverPush(21, "not json"), 1u);
  EXPECT_EQ(host::push::DeliverPush(21, "[1]"), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:21:null", "a:21:[1]"}));
  EXPECT_TRUE(fake_host.HasLog(3, "push payload is not JSON"));
}

TEST_F(PushServiceTest, UnregisteringDuringDeliveryIsSafe) {
  for (Receiver* r : {&a_, &b_, &c_}) {
    service()->RegisterXmppCommonPushDelegate(21, r);
  }
  // a drops itself and b; c registers b again, which waits for the next push.
  a_.on_push = [this] {
    service()->UnregisterXmppCommonPushDelegate(21, &a_);
    service()->UnregisterXmppCommonPushDelegate(21, &b_);
  };
  c_.on_push = [this] { service()->RegisterXmppCommonPushDelegate(21, &b_); };
  // Trace: the list is a, b, c. a runs and removes a and b, so b is skipped; c runs and adds b
  // back at the end, but the re-added b does not hear this push, so 2 are reached. The next push
  // sees c, b.
  EXPECT_EQ(host::push::DeliverPush(21, "1"), 2u);
  EXPECT_EQ(log_, (std::vector<std::string>{"a:21:1", "c:21:1"}));

  log_.clear();
  c_.on_push = nullptr;
  EXPECT_EQ(host::push::DeliverPush(21, "2"), 2u);
  EXPECT_EQ(log_, (std::vector<std::string>{"c:21:2", "b:21:2"}));
}

TEST_F(PushServiceTest, UnavailableServiceIsNullButKeepsRegistrations) {
  service()->RegisterXmppCommonPushDelegate(21, &a_);
  // While unavailable the service pointer is null, but the registry is left alone, so a_ is still
  // registered once the service returns.
  host::push::SetServiceAvailable(false);
  EXPECT_EQ(service(), nullptr);
  host::push::SetServiceAvailable(true);
  ASSERT_NE(service(), nullptr);
  EXPECT_TRUE(host::push::IsRegistered(21, &a_));
}

TEST_F(PushServiceTest, PushFromAnotherThreadRunsOnTheUiThread) {
  int argc = 1;
  char arg0[] = "tests";
  char* argv[] = {arg0, nullptr};
  // The UI-thread queue needs a Qt event loop object; without one, the cross-thread push would
  // have nowhere to go.
  QCoreApplication app(argc, argv);
  std::thread::id seen;
  a_.on_push = [&] { seen = std::this_thread::get_id(); };
  service()->RegisterXmppCommonPushDelegate(21, &a_);

  // From a non-UI thread DeliverPush only queues the push and reports 0 reached. The delegate runs
  // during RunUntilIdle, on the thread that owns app, which is the test thread.
  std::thread sender([] { EXPECT_EQ(host::push::DeliverPush(21, "{}"), 0u); });
  sender.join();
  EXPECT_TRUE(log_.empty());
  host::ui_thread::RunUntilIdle();
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(seen, std::this_thread::get_id());
}

}  // namespace
