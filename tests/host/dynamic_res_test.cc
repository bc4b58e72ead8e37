/*
 * Exercises the host's dynamic resource service as modules see it, driving it through the dynres
 * control layer that prepares or sets packages, counts pending answers, records requests and
 * reports events to observers. A module registers delegates per package with AddDynamicResDelegate
 * and asks with UpdateDynamicRes, but the answer is not given in that call. It is queued for the
 * UI thread, so each test calls host::ui_thread::RunUntilIdle before checking what the delegates
 * recorded. The fixture resets the control layer when built and again when destroyed, so packages,
 * registrations and queued answers do not pass from one test to the next.
 */
#include "zorvansdk/dynamic_res_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "host/common/dynamic_res_control.h"
#include "host/common/ui_thread.h"
#include "zorvansdk/utils/service.h"

namespace {

namespace dynres = host::dynres;
using zorvansdk::DynamicResService;

// One answer as a delegate received it, copied into owned strings so it outlives the char pointers
// the service passes in.
struct Notice {
  int32_t code;
  std::string path;
  std::string res_id;
  std::string version;
};

class RecordingDelegate : public zorvansdk::IDynamicResDelegate {
 public:
  void OnDynamicResUpdateComplete(int32_t code, const char* path,
                                  const char* res_id,
                                  const char* version) override {
    // Records the answer first and only then runs the hook, so a hook that removes delegates finds
    // its own answer already stored.
    notices.push_back({code, path, res_id, version});
    // Optional hook run after each recording; the removal-during-delivery test uses it to
    // unregister delegates from inside a callback.
    if (on_notice) on_notice();
  }

  std::vector<Notice> notices;
  std::function<void()> on_notice;
};

class DynamicResTest : public ::testing::Test {
 protected:
  // The destructor body's Reset runs before the delegate members are destroyed, so whatever the
  // control layer still queues for them is dropped while they are alive.
  DynamicResTest() { dynres::Reset(); }
  ~DynamicResTest() override { dynres::Reset(); }

  // Looked up on every call rather than cached, because SetServiceAvailable(false) makes the
  // lookup return null and SetServiceAvailable(true) brings it back.
  DynamicResService* service() {
    return zorvansdk::utils::service::GetDynamicResService();
  }
  // Joins a relative name under the fixture's temporary directory, with no check that the result
  // exists.
  std::string PackageDir(const std::string& name) const {
    return root_.path().toStdString() + "/" + name;
  }

  // QCoreApplication keeps references to argc and argv, so they are members declared before app_:
  // built first and alive as long as the application. argv ends in a null entry.
  int argc_ = 1;
  char arg0_[8] = "tests";
  char* argv_[2] = {arg0_, nullptr};
  QCoreApplication app_{argc_, argv_};
  QTemporaryDir root_;
  // first_ and second_ share a package in most tests; elsewhere_ registers under another package
  // to show that answers stay within their package.
  RecordingDelegate first_;
  RecordingDelegate second_;
  RecordingDelegate elsewhere_;
};

TEST_F(DynamicResTest, UpdateIsAnsweredLaterToThatPackagesDelegates) {
  // PreparePackage is expected to create the directory itself, as the next check shows.
  const std::string dir = PackageDir("waiting_room/v1");
  ASSERT_TRUE(dynres::PreparePackage("wr_material", dir, "7"));
  EXPECT_TRUE(QDir(QString::fromStdString(dir)).exists());
  ASSERT_NE(service(), nullptr);
  EXPECT_EQ(service()->AddDynamicResDelegate("wr_material", &first_), 0);
  EXPECT_EQ(service()->AddDynamicResDelegate("wr_material", &second_), 0);
  EXPECT_EQ(service()->AddDynamicResDelegate("other", &elsewhere_), 0);

  // Returns 0 at once but delivers nothing yet: the answer waits as one pending update until the
  // UI thread runs.
  EXPECT_EQ(service()->UpdateDynamicRes("wr_material"), 0);
  EXPECT_TRUE(first_.notices.empty());
  EXPECT_EQ(dynres::PendingUpdateCount(), 1u);

  // Each delegate of wr_material gets one answer with the prepared directory, id and version,
  // while elsewhere_ under other gets none.
  host::ui_thread::RunUntilIdle();
  for (const RecordingDelegate* d : {&first_, &second_}) {
    ASSERT_EQ(d->notices.size(), 1u);
    EXPECT_EQ(d->notices[0].code, dynres::kDynResOk);
    EXPECT_EQ(d->notices[0].path, dir);
    EXPECT_EQ(d->notices[0].res_id, "wr_material");
    EXPECT_EQ(d->notices[0].version, "7");
  }
  EXPECT_TRUE(elsewhere_.notices.empty());
  EXPECT_EQ(dynres::PendingUpdateCount(), 0u);
  // UpdateRequests lists package ids in request order; here there is a single request.
  EXPECT_EQ(dynres::UpdateRequests(), std::vector<std::string>{"wr_material"});

  // Every request is answered, also when nothing changed.
  service()->UpdateDynamicRes("wr_material");
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(first_.notices.size(), 2u);
}

TEST_F(DynamicResTest, AnswersCarryThePackageAsSetWhenAskedFor) {
  service()->AddDynamicResDelegate("pkg", &first_);
  service()->UpdateDynamicRes("pkg");  // Nothing set yet.
  // Each request captures the package as it stands when the request is made, not when the answer
  // is delivered. The three answers below therefore reflect unset, /packages/a and /packages/b,
  // and removing the package before draining changes none of them.
  dynres::SetPackage("pkg", "/packages/a", dynres::kDynResOk);
  service()->UpdateDynamicRes("pkg");
  // Code 9 passes through unchanged as the answer code; the fourth argument sets the version.
  dynres::SetPackage("pkg", "/packages/b", 9, "2");
  service()->UpdateDynamicRes("pkg");
  dynres::RemovePackage("pkg");
  host::ui_thread::RunUntilIdle();

  ASSERT_EQ(first_.notices.size(), 3u);
  // A request for a package never set is still answered, with kDynResUnknownPackage and an empty
  // path and version.
  EXPECT_EQ(first_.notices[0].code, dynres::kDynResUnknownPackage);
  EXPECT_EQ(first_.notices[0].path, "");
  EXPECT_EQ(first_.notices[0].version, "");
  EXPECT_EQ(first_.notices[1].code, dynres::kDynResOk);
  EXPECT_EQ(first_.notices[1].path, "/packages/a");
  // SetPackage without a version answers with kDefaultVersion.
  EXPECT_EQ(first_.notices[1].version, dynres::kDefaultVersion);
  EXPECT_EQ(first_.notices[2].code, 9);
  EXPECT_EQ(first_.notices[2].path, "/packages/b");
  EXPECT_EQ(first_.notices[2].version, "2");
}

TEST_F(DynamicResTest, SamePairRegistersOnceAndRemovalDropsEveryPackage) {
  service()->AddDynamicResDelegate("pkg", &first_);
  // A repeated registration of the same package and delegate is kept once, so the first drain
  // gives one answer, not two.
  service()->AddDynamicResDelegate("pkg", &first_);
  // The same delegate also registers under a second package; the removal below drops it from both.
  service()->AddDynamicResDelegate("more", &first_);
  EXPECT_EQ(dynres::DelegateCount("pkg"), 1u);
  dynres::SetPackage("pkg", "/p", dynres::kDynResOk);
  service()->UpdateDynamicRes("pkg");
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(first_.notices.size(), 1u);

  service()->UpdateDynamicRes("pkg");
  service()->UpdateDynamicRes("more");
  // Answers already on their way do not reach it either.
  service()->RemoveDynamicResDelegate(&first_);
  EXPECT_FALSE(dynres::IsRegistered("pkg", &first_));
  EXPECT_EQ(dynres::DelegateCount("more"), 0u);
  host::ui_thread::RunUntilIdle();
  // Still one: the two answers queued for pkg and more before the removal were never delivered.
  EXPECT_EQ(first_.notices.size(), 1u);
}

TEST_F(DynamicResTest, DelegatesRemovedDuringDeliveryAreSkipped) {
  RecordingDelegate third;
  service()->AddDynamicResDelegate("pkg", &first_);
  service()->AddDynamicResDelegate("pkg", &second_);
  service()->AddDynamicResDelegate("pkg", &third);
  // Runs inside first_'s own callback, removing first_ and second_ while the answers to pkg are
  // still being handed out.
  first_.on_notice = [&] {
    service()->RemoveDynamicResDelegate(&first_);
    service()->RemoveDynamicResDelegate(&second_);
  };
  service()->UpdateDynamicRes("pkg");
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(first_.notices.size(), 1u);
  // second_ was removed before its turn and is skipped, while third, still registered, is
  // answered.
  EXPECT_TRUE(second_.notices.empty());
  EXPECT_EQ(third.notices.size(), 1u);
}

TEST_F(DynamicResTest, RefusesMissingArguments) {
  // A null or empty package id and a null delegate are each refused with -1, and none of them
  // registers anything.
  EXPECT_EQ(service()->AddDynamicResDelegate(nullptr, &first_), -1);
  EXPECT_EQ(service()->AddDynamicResDelegate("", &first_), -1);
  EXPECT_EQ(service()->AddDynamicResDelegate("pkg", nullptr), -1);
  EXPECT_EQ(service()->UpdateDynamicRes(nullptr), -1);
  EXPECT_EQ(service()->UpdateDynamicRes(""), -1);
  // Removing null is accepted and changes nothing.
  service()->RemoveDynamicResDelegate(nullptr);
  EXPECT_EQ(dynres::DelegateCount("pkg"), 0u);
  // Refused updates are not recorded as requests.
  EXPECT_TRUE(dynres::UpdateRequests().empty());
  // PreparePackage refuses an empty directory.
  EXPECT_FALSE(dynres::PreparePackage("pkg", ""));
}

TEST_F(DynamicResTest, ObserverTracesTheService) {
  std::vector<std::string> trace;
  // Each event is flattened to kind, package id, code and path; the expected list has one line per
  // event, in call order.
  dynres::SetObserver([&](const dynres::DynResEvent& e) {
    trace.push_back(std::to_string(e.kind) + " " + e.res_id + " " +
                    std::to_string(e.code) + " " + e.path);
  });
  // Setting a package emits no event, so the trace starts with the registration.
  dynres::SetPackage("pkg", "/p", dynres::kDynResOk);
  service()->AddDynamicResDelegate("pkg", &first_);
  service()->UpdateDynamicRes("pkg");
  host::ui_thread::RunUntilIdle();
  service()->RemoveDynamicResDelegate(&first_);
  // Removing a delegate that is no longer registered adds no line, so five calls give four lines.
  // The removal line carries no package id and no path.
  service()->RemoveDynamicResDelegate(&first_);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "0 pkg 0 ",
                       "1 pkg 0 /p",
                       "2 pkg 0 /p",
                       "3  0 ",
                   }));
}

// A module that registers again is seen every time, and a package the
// service brings by itself reaches the registered delegates too.
TEST_F(DynamicResTest, EveryRegistrationAndAnUnaskedUpdateAreTold) {
  std::vector<std::string> trace;
  // Records kind, package id, and whether the registration repeats one already held; the id lets
  // the observer be removed before the checks.
  const host::ObserverId id = dynres::AddObserver([&](const dynres::DynResEvent& e) {
    trace.push_back(std::to_string(e.kind) + " " + e.res_id + (e.repeated ? " again" : ""));
  });
  dynres::SetPackage("pkg", "/p", dynres::kDynResOk, "2");
  service()->AddDynamicResDelegate("pkg", &first_);
  // The repeat is reported with repeated set, although the delegate count stays at one.
  service()->AddDynamicResDelegate("pkg", &first_);
  EXPECT_EQ(dynres::DelegateCount("pkg"), 1u);
  // PushUpdate queues an answer without any request from a module and returns true; an empty id
  // returns false and queues nothing.
  EXPECT_TRUE(dynres::PushUpdate("pkg"));
  EXPECT_FALSE(dynres::PushUpdate(""));
  host::ui_thread::RunUntilIdle();
  dynres::RemoveObserver(id);
  // The push appears as its own kind ahead of the delivery. The refused push adds no line.
  EXPECT_EQ(trace, (std::vector<std::string>{"0 pkg", "0 pkg again", "4 pkg", "2 pkg"}));
  ASSERT_EQ(first_.notices.size(), 1u);
  // A push is not a module request, so UpdateRequests stays empty, yet first_ still gets one
  // answer.
  EXPECT_TRUE(dynres::UpdateRequests().empty());
}

TEST_F(DynamicResTest, ResetDropsAnswersOnTheirWay) {
  dynres::SetPackage("pkg", "/p", dynres::kDynResOk);
  service()->AddDynamicResDelegate("pkg", &first_);
  service()->UpdateDynamicRes("pkg");
  // Reset drops the queued answer; registering again afterwards does not bring it back, so the
  // drain delivers nothing.
  dynres::Reset();
  service()->AddDynamicResDelegate("pkg", &first_);
  host::ui_thread::RunUntilIdle();
  EXPECT_TRUE(first_.notices.empty());
  EXPECT_EQ(dynres::PendingUpdateCount(), 0u);
}

TEST_F(DynamicResTest, ServiceCanBeWithdrawnKeepingItsRegistrations) {
  service()->AddDynamicResDelegate("pkg", &first_);
  // Withdrawing the service makes the lookup return null but keeps the registrations, and
  // restoring it returns a service again.
  dynres::SetServiceAvailable(false);
  EXPECT_EQ(service(), nullptr);
  EXPECT_EQ(dynres::DelegateCount("pkg"), 1u);
  dynres::SetServiceAvailable(true);
  EXPECT_NE(service(), nullptr);
}

}  // namespace
