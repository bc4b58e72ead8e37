/*
 * Loads the demo day's JSON steps, cuts from them the meeting setup and the repeatable meeting
 * road, wraps any step list into a scenario, and clears the fake host's records between rounds.
 * DaySteps feeds the other functions. ForgetHostRecords takes the same day to find the models it
 * must clear.
 */
#include "bench/day_road.h"

#include <QCoreApplication>
#include <QEvent>

#include <QFile>

#include "host/base/analytics_recorder.h"
#include "host/common/business_report_control.h"
#include "host/common/download_control.h"
#include "host/common/signal_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/navigation_control.h"

namespace bench {
namespace {

// A step without "do" compares as an empty string, so it matches no real kind.
bool IsStep(const Json& step, const char* kind) { return step.value("do", "") == kind; }

// Steps that belong to the waiting room, not to the meeting's easter egg.
bool IsWaitingRoomStep(const Json& step) {
  if (step.value("as", "") == "waiting_room") return true;
  const Json* match = step.contains("match") ? &step["match"] : nullptr;
  // A match counts only when it is an object whose type equals this id; a missing type reads as 0.
  constexpr int kWaitRoomViewModelType = 373016564;
  return match && match->is_object() && match->value("type", 0) == kWaitRoomViewModelType;
}

}  // namespace

std::vector<Json> DaySteps() {
  QFile file(QString::fromStdString(ScenariosDir() + "/day.json"));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bench: cannot read day.json\n");
    return {};
  }
  // Parsing without exceptions yields a discarded value on malformed text, which the is_object
  // check rejects.
  const Json day = Json::parse(file.readAll().toStdString(), nullptr, false);
  if (!day.is_object() || !day.contains("steps") || !day["steps"].is_array()) {
    std::fprintf(stderr, "bench: day.json has no steps\n");
    return {};
  }
  return day["steps"].get<std::vector<Json>>();
}

host::testing::Scenario ScenarioOf(const std::vector<Json>& steps) {
  const Json text = {{"format", host::testing::Scenario::kFormat},
                     {"version", host::testing::Scenario::kVersion},
                     {"steps", steps}};
  host::testing::Scenario scenario;
  std::string error;
  // On a parse error the message is printed and the partly filled scenario is still returned.
  if (!scenario.Parse(text.dump(), &error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
  scenario.set_base_dir(ScenariosDir());
  return scenario;
}

std::vector<Json> MeetingSetup(const std::vector<Json>& day) {
  std::vector<Json> setup;
  for (const Json& step : day) {
    // Only the show of the in-meeting float ends the setup, and it is kept. Other show steps are
    // dropped.
    if (IsStep(step, "show")) {
      if (step.value("point", "") != "contributes:app.inmeeting_float") continue;
      setup.push_back(step);
      break;
    }
    // Once load_qt_ui is the last kept step, later steps are skipped until the float show. For
    // example, [host, module, load_qt_ui, x, float show] yields [host, module, load_qt_ui, float
    // show].
    if (!setup.empty() && IsStep(setup.back(), "load_qt_ui")) continue;
    setup.push_back(step);
  }
  return setup;
}

std::vector<Json> MeetingRoad(const std::vector<Json>& day) {
  std::vector<Json> road;
  bool in_meeting = false;
  for (const Json& step : day) {
    // The flag is set before the filter, so the join step itself is kept. Leave is pushed before
    // the break, and any steps after it are dropped.
    if (IsStep(step, "join")) in_meeting = true;
    if (!in_meeting) continue;
    if (!IsWaitingRoomStep(step) && !IsStep(step, "screenshot")) road.push_back(step);
    if (IsStep(step, "leave")) break;
  }
  return road;
}

void ForgetHostRecords(host::testing::FakeHost& host, const std::vector<Json>& day) {
  // Between meetings the host's event loop would have turned.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  host::signal::ClearRecordedRequests();
  host::download::ClearStartedDownloads();
  host::business_report::ClearRecordedReports();
  base::analytics::ClearRecordedEvents();
  host.ClearLogs();
  host::ResetNavigation();
  host::ForgetVisibilityChanges();
  // The configuration and member models besides those the day makes.
  std::vector<int> models = {539, 508};
  for (const Json& step : day)
    if (IsStep(step, "host_model")) models.push_back(step.value("model", 0));
  for (int id : models)
    if (host.HasModel(id)) host.Model(id).ClearCalls();
}

}  // namespace bench
