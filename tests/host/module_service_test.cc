// The host's module service: what it keeps of a module, and until when.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/module/module_service.h"
#include "framework/view_model/view_model.h"
#include "host/common/ability_config_control.h"
#include "host/common/clock.h"
#include "host/common/download_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/lifecycle_control.h"
#include "host/common/push_control.h"
#include "host/common/run_observer.h"
#include "host/common/signal_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/alert_control.h"
#include "host/framework/image_view_model.h"
#include "host/framework/module_service_control.h"
#include "host/framework/view_model_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/scoped_application.h"
#include "util/app_lifecycle.h"
#include "zorvan_common/utils/timer.h"
#include "zorvansdk/ability_config_service.h"
#include "zorvansdk/dynamic_res_service.h"
#include "zorvansdk/image_download_service.h"
#include "zorvansdk/plugin/zorvan_signal_request.h"
#include "zorvansdk/server_push_service.h"
#include "zorvansdk/utils/cgi.h"
#include "zorvansdk/utils/service.h"

namespace {

using base::variant::Variant;

std::vector<std::string> LevelOneLines(const host::testing::FakeHost& host) {
  std::vector<std::string> told;
  for (const base::log::LogRecord& record : host.Logs()) {
    if (record.level == 1) told.push_back(record.text);
  }
  return told;
}

constexpr char kDropped[] = "left by the module at its unload, dropped unrun: ";

TEST(ModuleServiceTest, UnregisteringAModuleDropsItsCallbacks) {
  framework::module::IModuleService* service = framework::module::GetModuleService();
  ASSERT_NE(service, nullptr);
  int loads = 0;
  service->RegisterModuleRuntimeCreator("probe", [] { return nullptr; });
  service->RegisterQtUiModule(
      "probe", [&loads](framework::module::IModuleRuntime*) { ++loads; }, [] {});
  service->RegisterQtUiModule("other", [](framework::module::IModuleRuntime*) {}, [] {});
  ASSERT_TRUE(host::LoadQtUi("probe", nullptr));
  EXPECT_EQ(loads, 1);
  // The module may be unloaded after it unregistered: the host holds none of
  // its code any longer.
  service->UnregisterModule("probe");
  EXPECT_FALSE(host::HasRuntimeCreator("probe"));
  EXPECT_FALSE(host::HasQtUi("probe"));
  EXPECT_FALSE(host::LoadQtUi("probe", nullptr));
  EXPECT_FALSE(host::UnloadQtUi("probe"));
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(host::HasQtUi("other"));
  host::ResetModuleService();
}

// Whatever the host tells it, from any of its services, is a call into a
// module that has gone.
class Listener : public zorvansdk::IXmppCommonPushDelegate,
                 public zorvansdk::IAbilityConfigDelegate,
                 public zorvansdk::IDynamicResDelegate,
                 public zorvansdk::IImageDownloadService::DownloadDelegate,
                 public util::applifecycle::IAppLifecycleListener {
 public:
  void OnXmppCommonPushResult(int32_t, const base::json::JsonValue&) override { ++calls; }
  void OnAbilityConfigChanged(const zorvansdk::AbilityConfigKey&) override { ++calls; }
  void OnDynamicResUpdateComplete(int32_t, const char*, const char*, const char*) override {
    ++calls;
  }
  void OnImageDownloadComplete(int32_t, const char*, const char*) override { ++calls; }
  void OnAppStateChanged(int64_t) override { ++calls; }
  void OnAppWillQuit() override { ++calls; }

  int calls = 0;
};

// One record of every kind of the host's services a module can leave,
// each reaching runs_ or listener_ when the host uses it.
class ModuleLeftoversTest : public ::testing::Test {
 protected:
  ModuleLeftoversTest() {
    backend_.SetHoldReplies(true);
    host::download::SetManualMode(true);
  }

  // A posted task, a timer, a request (its answer held), a download, a
  // subscription to a host model, and push, configuration, package and
  // app-lifecycle listeners.
  void LeaveServiceRecords() {
    ASSERT_TRUE(host::ui_thread::PostTask(count_));
    timer_ = zorvan_common::utils::timer::CreateTimer(count_, base::Location());
    timer_->Start(10, 0);
    request_->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath("/v2/poll"))
        ->SetMethod(zorvansdk::kCGIRequestMethodPost);
    ASSERT_TRUE(request_->Run([this](const zorvansdk::plugin::Result*) { ++runs_; }));
    ASSERT_NE(zorvansdk::utils::service::GetImageDownloadService()->StartImageDownload(
                  "http://127.0.0.1:1/a.png", "/nowhere/a.png", "", 0, &listener_, 0),
              0);
    host_.Model(514).Subscribe(7, 1, [this](const Variant*) { ++runs_; });
    zorvansdk::utils::service::GetServerPushService()->RegisterXmppCommonPushDelegate(21,
                                                                                     &listener_);
    zorvansdk::utils::service::GetAbilityConfigService()->RegisterAbilityConfigDelegate(
        &listener_, {zorvansdk::AbilityConfigKey("adv_ability", "switch", false)});
    zorvansdk::utils::service::GetDynamicResService()->AddDynamicResDelegate("wr_res_1",
                                                                             &listener_);
    util::applifecycle::AddAppLifecycleListener(&listener_);
  }

  // The host uses each as it would: releases the answer, completes the
  // download, runs what is posted, moves the clock, fires the model's
  // event, pushes, changes the configuration, updates the package and
  // quits. Returns how many listeners the services say they told.
  size_t UseServiceRecords() {
    EXPECT_EQ(backend_.ReleaseAll(), 1u);
    size_t told = host::download::CompleteAll();
    host::ui_thread::RunUntilIdle();
    host::clock::Advance(20);
    host_.Model(514).FireWithoutPayload(7);
    told += host::push::DeliverPush(21, "{}");
    told += host::ability_config::Notify("adv_ability", "switch");
    host::dynres::PushUpdate("wr_res_1");
    host::ui_thread::RunUntilIdle();
    told += host::lifecycle::NotifyWillQuit();
    return told;
  }

  host::testing::ScopedApplication application_;
  host::testing::FakeHost host_;
  host::testing::FixtureBackend backend_;
  Listener listener_;
  int runs_ = 0;
  const std::function<void()> count_ = [this] { ++runs_; };
  std::unique_ptr<zorvan_common::utils::timer::ZVTimer> timer_;
  const std::shared_ptr<zorvansdk::plugin::ZorvanSignalRequest> request_ =
      std::make_shared<zorvansdk::plugin::ZorvanSignalRequest>();
};

TEST_F(ModuleLeftoversTest, AtTheUnloadWhatTheModuleLeftIsDroppedUnrunAndTold) {
  // Each made the module's way, and left behind.
  auto view_model = std::make_shared<framework::StatefulViewModel>();
  const int serial = host::ViewModelSerial(view_model.get());
  view_model->SetActionDelegate([this](int, const Variant*) { ++runs_; });
  framework::UIViewModel::AlertBuilder(view_model.get())
      .SetContent("Open it?")
      .SetInteractiveCallback([this](int64_t, int, Variant*) { ++runs_; })
      .Show();
  LeaveServiceRecords();
  // The stand-in's own timer is no part of the module.
  bool own_fired = false;
  std::unique_ptr<zorvan_common::utils::timer::ZVTimer> own;
  {
    const host::ScopedStandInWork stand_in;
    own = zorvan_common::utils::timer::CreateTimer([&own_fired] { own_fired = true; },
                                                  base::Location());
  }
  own->Start(10, 0);

  host_.ClearLogs();
  EXPECT_EQ(host::ForgetModuleCallbacks(), "");

  const std::string prefix = std::string(kDropped) + "1 ";
  EXPECT_EQ(LevelOneLines(host_), (std::vector<std::string>{
                                      prefix + "view model", prefix + "posted task",
                                      prefix + "request in flight", prefix + "download",
                                      prefix + "timer", prefix + "model-event subscription",
                                      prefix + "push listener", prefix + "configuration listener",
                                      prefix + "package listener",
                                      prefix + "app-lifecycle listener"}));

  // Nothing the host does afterwards reaches any of them.
  EXPECT_EQ(host::LatestOpenAlert(), 0);
  EXPECT_NE(host::SendViewAction(serial, 1, nullptr), "");
  view_model->Handle(1, nullptr);
  EXPECT_EQ(UseServiceRecords(), 0u);
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(listener_.calls, 0);
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
  EXPECT_FALSE(timer_->IsRunning());
  EXPECT_TRUE(own_fired);
}

// Left holding each other through their handlers, as a module's leak often
// is: both go with the handlers, neither is reached once gone.
TEST(ModuleServiceTest, ViewModelsLeftHoldingEachOtherGoAtTheUnload) {
  host::testing::FakeHost host;
  std::weak_ptr<framework::ViewModel> gone[2];
  {
    auto first = std::make_shared<framework::StatefulViewModel>();
    auto second = std::make_shared<framework::StatefulViewModel>();
    first->SetActionDelegate([second](int, const Variant*) {});
    second->SetActionDelegate([first](int, const Variant*) {});
    gone[0] = first;
    gone[1] = second;
  }
  host.ClearLogs();
  host::ForgetModuleCallbacks();
  EXPECT_TRUE(gone[0].expired());
  EXPECT_TRUE(gone[1].expired());
  ASSERT_FALSE(host.Logs().empty());
  EXPECT_EQ(host.Logs().front().text, "left by the module at its unload, dropped unrun: 2 view models");
}

// A timer left behind whose captures post a task as they go: the task goes
// too, unrun, and is told.
TEST(ModuleServiceTest, WhatALeftoverLeavesAsItGoesIsDroppedToo) {
  host::testing::ScopedApplication application;
  host::testing::FakeHost host;
  int runs = 0;
  struct PostsAtItsEnd {
    explicit PostsAtItsEnd(int* runs) : runs(runs) {}
    ~PostsAtItsEnd() { host::ui_thread::PostTask([runs = runs] { ++*runs; }); }
    int* runs;
  };
  auto timer = zorvan_common::utils::timer::CreateTimer(
      [ender = std::make_shared<PostsAtItsEnd>(&runs)] {}, base::Location());
  timer->Start(10, 0);
  host.ClearLogs();
  host::ForgetModuleCallbacks();
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(runs, 0);
  const std::string prefix = std::string(kDropped) + "1 ";
  EXPECT_EQ(LevelOneLines(host),
            (std::vector<std::string>{prefix + "posted task", prefix + "timer"}));
}

// The host's own records (made in the stand-in's work, or on another
// thread) hold the host's code: the module's unload leaves them whole, and
// says nothing of them.
TEST_F(ModuleLeftoversTest, TheHostsOwnRecordsOutliveTheUnloadUntold) {
  // The host's view model of its image view, which a module's view asks for.
  std::shared_ptr<framework::StatefulViewModel> image =
      framework::module::GetModuleService()
          ->GetHostModuleRuntime()
          ->GetViewModelProvider()
          ->BuildViewModel(host::kImageViewModelType);
  ASSERT_NE(image, nullptr);
  const int serial = host::ViewModelSerial(image.get());
  {
    const host::ScopedStandInWork stand_in;
    image->BindProp(
        host::kImageViewPropShown, [this](const Variant*, const Variant*) { ++runs_; }, false);
    framework::UIViewModel::AlertBuilder(image.get())
        .SetContent("Retry?")
        .SetInteractiveCallback([this](int64_t, int, Variant*) { ++runs_; })
        .Show();
    LeaveServiceRecords();
  }
  std::thread([this] { host::ui_thread::PostTask(count_); }).join();

  host_.ClearLogs();
  EXPECT_EQ(host::ForgetModuleCallbacks(), "");
  EXPECT_EQ(LevelOneLines(host_), std::vector<std::string>());

  // Each still reaches what it holds.
  Variant shown;
  shown.Set("ok", true);
  EXPECT_EQ(host::SendViewAction(serial, host::kImageViewActionShown, &shown), "");
  EXPECT_EQ(host::AnswerAlert(host::LatestOpenAlert(), host::kAlertButtonPositive), "");
  // The download's end, the push, the configuration, the quit.
  EXPECT_EQ(UseServiceRecords(), 4u);
  // The binding, the alert, two posted tasks, the timer, the answer, the
  // model's event.
  EXPECT_EQ(runs_, 7);
  // And the package.
  EXPECT_EQ(listener_.calls, 5);
}

// What the stand-in hands back later for a record of the module's (a reply,
// a download's end), from its own work or from another thread, carries the
// module's callback: it is the module's, and goes with it, told.
TEST(ModuleServiceTest, WhatTheStandInHandsBackForTheModuleGoesWithIt) {
  host::testing::ScopedApplication application;
  const auto run_request = [](int& runs) {
    auto request = std::make_shared<zorvansdk::plugin::ZorvanSignalRequest>();
    request->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath("/v2/poll"))
        ->SetMethod(zorvansdk::kCGIRequestMethodPost);
    EXPECT_TRUE(request->Run([&runs](const zorvansdk::plugin::Result*) { ++runs; }));
  };
  const auto start_download = [](Listener& listener) {
    host::download::SetManualMode(true);
    EXPECT_NE(zorvansdk::utils::service::GetImageDownloadService()->StartImageDownload(
                  "http://127.0.0.1:1/a.png", "/nowhere/a.png", "", 0, &listener, 0),
              0);
  };
  struct Case {
    const char* name;
    std::function<void(host::testing::FixtureBackend&, Listener&, int&)> leave;
    // Told beside the posted answer, when it outlives it (a request does
    // not: its answer holds it).
    std::vector<std::string> also_told;
  };
  const Case cases[] = {
      {"a reply the backend sends at once, in its own work",
       [&](host::testing::FixtureBackend&, Listener&, int& runs) { run_request(runs); },
       {}},
      {"a reply the backend sends from another thread",
       [&](host::testing::FixtureBackend& backend, Listener&, int& runs) {
         backend.SetHoldReplies(true);
         run_request(runs);
         std::thread([&backend] { backend.ReleaseAll(); }).join();
       },
       {}},
      {"a download's end in the stand-in's work",
       [&](host::testing::FixtureBackend&, Listener& listener, int&) {
         start_download(listener);
         const host::ScopedStandInWork stand_in;
         host::download::CompleteAll();
       },
       {std::string(kDropped) + "1 download"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::FakeHost host;
    host::testing::FixtureBackend backend;
    Listener listener;
    int runs = 0;
    c.leave(backend, listener, runs);
    ASSERT_EQ(host::ui_thread::PendingTaskCount(), 1u);
    host.ClearLogs();
    EXPECT_EQ(host::ForgetModuleCallbacks(), "");
    std::vector<std::string> told{std::string(kDropped) + "1 posted task"};
    told.insert(told.end(), c.also_told.begin(), c.also_told.end());
    EXPECT_EQ(LevelOneLines(host), told);
    EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
    host::ui_thread::RunUntilIdle();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(listener.calls, 0);
  }
}

// Each link of the chain, as it goes, leaves the next while links are left.
class ChainLink {
 public:
  using Timers = std::vector<std::unique_ptr<zorvan_common::utils::timer::ZVTimer>>;
  static void Leave(Timers* timers, int* links_left) {
    --*links_left;
    auto link = std::make_shared<ChainLink>(timers, links_left);
    timers->push_back(
        zorvan_common::utils::timer::CreateTimer([link] {}, base::Location()));
    timers->back()->Start(10, 0);
  }
  ChainLink(Timers* timers, int* links_left) : timers_(timers), links_left_(links_left) {}
  ChainLink(const ChainLink&) = delete;
  ChainLink& operator=(const ChainLink&) = delete;
  ~ChainLink() {
    if (*links_left_ > 0) Leave(timers_, links_left_);
  }

 private:
  Timers* const timers_;
  int* const links_left_;
};

// The cap ends the sweep; only what is left then fails the unload.
TEST(ModuleServiceTest, ASweepThatReachesItsCapSaysWhatRemains) {
  const std::string fault = "what the module left still left more after 64 rounds of its sweep";
  struct Case {
    const char* name;
    int links;
    size_t left;
  };
  const Case cases[] = {
      {"a link for every round", 64, 0},
      {"a link past the last round", 65, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::FakeHost host;
    int links_left = c.links;
    ChainLink::Timers timers;
    ChainLink::Leave(&timers, &links_left);
    host.ClearLogs();
    EXPECT_EQ(host::ForgetModuleCallbacks(), c.left > 0 ? fault : "");
    std::vector<std::string> told{std::string(kDropped) + "64 timers"};
    if (c.left > 0) told.push_back(fault + ", what remains: 1 timer");
    EXPECT_EQ(LevelOneLines(host), told);
    EXPECT_EQ(host::clock::PendingTimerCount(), c.left);
    // The next sweep finds the chain's last link.
    EXPECT_EQ(host::ForgetModuleCallbacks(), "");
    EXPECT_EQ(host::clock::PendingTimerCount(), 0u);
  }
}

// Alerts count in every round: one closed late in the sweep whose callback,
// as it goes, shows the next is followed by a round that closes that one.
TEST(ModuleServiceTest, AnAlertAnAlertLeavesAsItGoesIsClosedToo) {
  host::testing::FakeHost host;
  auto view_model = std::make_shared<framework::StatefulViewModel>();
  struct ShowsTheNextAtItsEnd {
    static void Show(framework::UIViewModel* owner, int left) {
      framework::UIViewModel::AlertBuilder(owner)
          .SetContent("Open it?")
          .SetInteractiveCallback(
              [end = std::make_shared<ShowsTheNextAtItsEnd>(owner, left)](int64_t, int,
                                                                          Variant*) {})
          .Show();
    }
    ShowsTheNextAtItsEnd(framework::UIViewModel* owner, int left) : owner(owner), left(left) {}
    ~ShowsTheNextAtItsEnd() {
      if (left > 0) Show(owner, left - 1);
    }
    framework::UIViewModel* owner;
    int left;
  };
  ShowsTheNextAtItsEnd::Show(view_model.get(), 2);
  host.ClearLogs();
  EXPECT_EQ(host::ForgetModuleCallbacks(), "");
  EXPECT_EQ(host::ShownAlerts().size(), 3u);
  EXPECT_EQ(host::LatestOpenAlert(), 0);
  // Untold: nobody may have answered them.
  EXPECT_EQ(LevelOneLines(host),
            std::vector<std::string>{std::string(kDropped) + "1 view model"});
}

}  // namespace
