/*
 * Brings the host's services back to their fresh-process state in a fixed order. Pending UI-thread
 * tasks are dropped first, then logging and analytics are cleared. The common services, the
 * signalling layer, the framework services and the Qt kit follow, and the text-measurement caches
 * come last.
 */
#include "host/testing/host_reset.h"

#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/common/ability_config_control.h"
#include "host/common/business_report_control.h"
#include "host/common/clock.h"
#include "host/common/common_utils_control.h"
#include "host/common/company_contacts_control.h"
#include "host/common/download_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/lifecycle_control.h"
#include "host/common/meeting_state_control.h"
#include "host/common/push_control.h"
#include "host/common/sidebar_control.h"
#include "host/common/signal_control.h"
#include "host/common/ui_state_control.h"
#include "host/common/ui_thread.h"
#include "host/common/web_utils_control.h"
#include "host/framework/alert_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/navigation_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/klui/content_measure.h"
#include "host/klui/text_metrics.h"
#include "host/qtkit/qtkit_control.h"

namespace host {
namespace testing {

void ResetHost() {
  // First: what a dropped task holds may reach the services as it goes.
  ui_thread::DropPendingTasks();
  // Cleared before any service resets, so nothing logged during those resets reaches a sink a test
  // installed.
  base::log::SetLogSink(nullptr);
  base::log::SetLogLevel(6);
  base::log::SetCheckLogLength(false);
  base::analytics::ClearRecordedEvents();
  base::analytics::SetEventObserver(nullptr);

  // Dropped before the clock's own reset, so nothing that reset does reaches a test's observer.
  clock::SetTimerObserver(nullptr);
  clock::Reset();
  common_utils::Reset();
  meeting_state::Reset();
  ui_state::Reset();
  web_utils::SetAcceptsAnyWellFormedUrl(false);
  ability_config::Reset();
  business_report::Reset();
  download::Reset();
  dynres::Reset();
  lifecycle::Reset();
  push::Reset();
  sidebar::Reset();
  // The transport is a live backend's, which leaves the layer as it goes.
  signal::SignalTransport* transport = signal::GetTransport();
  // The transport is saved and set back around the layer's reset, so a live backend stays the
  // transport across it.
  signal::Reset();
  signal::SetTransport(transport);
  // Unless that backend still holds a reply: then the numbering goes on.
  signal::RestartRequestIds();
  ResetContactInvites();

  ResetAlerts();
  SetExtensionObserver(nullptr, nullptr);
  ResetExtensionService();
  ResetManifests();
  ResetModuleService();
  ResetNavigation();
  ResetRuntimeHooks();
  qtkit::UnloadModuleResources();
  qtkit::ResetQtKit();
  // Cached measurements are forgotten, so the next test measures text and pictures afresh.
  klui::TextMetrics::Shared().Forget();
  klui::ForgetPictureSizes();
}

}  // namespace testing
}  // namespace host
