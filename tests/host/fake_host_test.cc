// One FakeHost per test: whatever the test before set in the host, and
// whatever a test sets, stays out of every other test of the process.
#include "host/testing/fake_host.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "framework/module/module_service.h"
#include "host/base/analytics_recorder.h"
#include "host/common/clock.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/meeting_state_control.h"
#include "host/common/signal_control.h"
#include "host/common/ui_state_control.h"
#include "host/common/ui_thread.h"
#include "host/common/web_utils_control.h"
#include "host/framework/module_service_control.h"
#include "host/qtkit/qtkit_control.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/scoped_application.h"
#include "qtkit/zv_qt_ui_util.h"
#include "zorvan_common/utils/meeting_utils.h"
#include "zorvan_common/utils/ui_utils.h"
#include "zorvan_common/utils/web.h"

namespace {

using host::testing::FakeHost;

// Pairs a way to change one piece of host state with a check of that state, under a name shown in
// SCOPED_TRACE output.
struct Change {
  const char* name;
  std::function<void()> make;
  // True while the host is as a fresh process has it.
  std::function<bool()> fresh;
};

// Each entry's make leaves its fresh check false. Fresh means theme 1, clock 0, no meeting id, no
// whiteboard, no analytics events, automatic download, ftp URLs refused, a model provider present,
// no kit resource loads and no module resource file. The kit records entry loads a path that does
// not exist, so it relies on failed loads being recorded too.
const Change kChanges[] = {
    {"meeting id", [] { host::common_utils::SetMeetingId(42); },
     [] {
       uint64_t id = 0;
       // Fresh means GetMeetingId reports no id.
       return !zorvan_common::utils::GetMeetingId(id);
     }},
    {"meeting state",
     [] {
       host::meeting_state::MeetingState state;
       state.whiteboard = true;
       // Only whiteboard is set, and fresh checks only that field.
       host::meeting_state::Set(state);
     },
     [] { return !host::meeting_state::Get().whiteboard; }},
    {"theme", [] { host::ui_state::SetAppThemeType(2); },
     [] { return zorvan_common::utils::GetAppThemeType() == 1; }},
    {"clock", [] { host::clock::Advance(5000); },
     [] { return host::clock::NowMs() == 0; }},
    {"analytics", [] { base::analytics::RecordEvent({"base", "e#probe", {}}); },
     [] { return base::analytics::RecordedEvents().empty(); }},
    {"download mode", [] { host::download::SetManualMode(true); },
     [] { return !host::download::IsManualMode(); }},
    {"web address check", [] { host::web_utils::SetAcceptsAnyWellFormedUrl(true); },
     [] { return !zorvan_common::utils::web::IsUrlValid("ftp://files.test/a"); }},
    {"host model provider", [] { host::SetHostModelProviderPresent(false); },
     [] {
       // Fresh means the host module runtime has a model provider; make removes it.
       return framework::module::GetModuleService()
                  ->GetHostModuleRuntime()
                  ->GetModelProvider() != nullptr;
     }},
    {"kit records",
     [] { ZVQtUiUtil::LoadQtModuleResource("/nonexistent/adv.rcc", ""); },
     [] { return host::qtkit::ResourceLoads().empty(); }},
    {"module resource file",
     [] { ZVQtUiUtil::LoadQtModuleResource(host::testing::kModuleQtResourcePath, ""); },
     [] { return !QFile::exists(QStringLiteral(":/images/close_adv")); }},
};

TEST(FakeHostTest, WhatATestSetInTheHostIsGoneWithItsHost) {
  host::testing::ScopedApplication app;
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    {
      // The host lives only in this block, so the check after the block shows that destroying the
      // host restores what make changed.
      FakeHost host;
      ASSERT_TRUE(c.fresh());
      c.make();
      ASSERT_FALSE(c.fresh());
    }
    EXPECT_TRUE(c.fresh());
  }
}

TEST(FakeHostTest, AHostStartsFreshWhateverCameBeforeIt) {
  host::testing::ScopedApplication app;
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    // Made with no host alive, after the previous iteration's host was destroyed, so constructing
    // the next host alone must undo it.
    c.make();
    ASSERT_FALSE(c.fresh());
    FakeHost host;
    EXPECT_TRUE(c.fresh());
  }
}

// A live backend leaves the layer itself as it goes, whenever it was made.
TEST(FakeHostTest, ABackendMadeBeforeTheHostStaysTheTransport) {
  host::testing::ScopedApplication app;
  // The backend is constructed before the host and outlives it.
  host::testing::FixtureBackend backend;
  {
    FakeHost host;
    // The host does not take the backend's place as signal transport, and destroying the host does
    // not detach it.
    EXPECT_EQ(host::signal::GetTransport(), &backend);
  }
  EXPECT_EQ(host::signal::GetTransport(), &backend);
}

TEST(FakeHostTest, ATaskPostedForALaterTurnNeverRunsInTheNextTest) {
  host::testing::ScopedApplication app;
  bool ran = false;
  {
    FakeHost host;
    // Posted while the first host lives and never run in its turn.
    ASSERT_TRUE(host::ui_thread::PostTask([&ran] { ran = true; }));
  }
  // A new host starts with an empty task queue, so draining runs nothing and ran stays false.
  FakeHost next;
  EXPECT_EQ(host::ui_thread::PendingTaskCount(), 0u);
  host::ui_thread::RunUntilIdle();
  EXPECT_FALSE(ran);
}

}  // namespace
