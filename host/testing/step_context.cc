/*
 * Implements the state every step family shares while a scenario plays. The trace's line counts
 * serve as marks: BeginScenario and BeginStep set them, and Entries reads and caches the parsed
 * lines from the earlier mark on. Paths and the server's address are kept out of the trace by text
 * aliases, which are set when the temporary directories, the loopback server or a served digest
 * come into being and cleared when they go. The fixture backend and the loopback server are made
 * lazily, and DeliverAnswers turns the UI thread until the backend and the posted tasks are
 * drained.
 */
#include "host/testing/step_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>

#include "base/json/json_value.h"
#include "host/common/common_utils_control.h"
#include "host/common/ui_thread.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/trace_recorder.h"
#include "util/crypto.h"

namespace host {
namespace testing {

base::variant::Variant ToVariant(const nlohmann::ordered_json& value) {
  return base::variant::Variant::FromJson(base::json::JsonValue(value));
}

nlohmann::ordered_json ToJson(const base::variant::Variant& value) {
  return TraceRecorder::VariantToJson(value);
}

// Each piece runs a fresh QEventLoop that a precise single-shot timer quits; for example,
// 3,000,000,000 ms plays as two pieces of 1,073,741,824 ms and then one of 852,516,352 ms.
void WaitOnEventLoop(uint64_t ms) {
  // QTimer takes an int: a longer wait goes in pieces.
  constexpr uint64_t kMaxPieceMs = 1u << 30;
  while (ms > 0) {
    const uint64_t piece = std::min(ms, kMaxPieceMs);
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(piece), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    ms -= piece;
  }
}

StepContext::StepContext(TraceRecorder* trace, FakeHost* host, ScenarioOptions options)
    : trace_(trace), host_(host), options_(std::move(options)) {}

StepContext::~StepContext() = default;

void StepContext::SetFamilies(LifecycleSteps* lifecycle, ViewSteps* views,
                              BackendSteps* backend_steps, DownloadSteps* downloads) {
  lifecycle_ = lifecycle;
  views_ = views;
  backend_steps_ = backend_steps;
  downloads_ = downloads;
}

// When an earlier scenario already played a step other than "expect" and this is not a new life,
// mark_ keeps that step's line so an "expect" can look back across scenarios. For example, with
// the trace at 40 lines and the last step begun at 35, mark_ stays 35, scenario_mark_ becomes 40
// and entries_mark_ becomes 35.
void StepContext::BeginScenario(const Scenario& scenario, bool next_life) {
  module_ = scenario.module();
  // One trace may hold several scenarios (the demo's): "since start" looks
  // at this one's lines only.
  scenario_mark_ = trace_->LineCount();
  if (!stepped_ || next_life) mark_ = scenario_mark_;
  entries_mark_ = std::min(mark_, scenario_mark_);
  entries_.clear();
  // Clears the alias of the previous scenario's directory before the new one is set.
  trace_->SetTextAlias(base_dir_, "");
  base_dir_ = QDir(QString::fromStdString(scenario.base_dir())).absolutePath().toStdString();
  // The scenario's own files are named from its directory, wherever the
  // machine keeps it.
  if (base_dir_ != "/") trace_->SetTextAlias(base_dir_, "<scenario>");
}

std::string StepContext::ScenarioFile(const std::string& name) const {
  return QDir(QString::fromStdString(base_dir_))
      .absoluteFilePath(QString::fromStdString(name))
      .toStdString();
}

// "expect" leaves mark_ alone, so it checks the lines of the step played before it.
void StepContext::BeginStep(const std::string& kind) {
  step_ = kind;
  error_.clear();
  if (kind != "expect") {
    mark_ = trace_->LineCount();
    stepped_ = true;
  }
}

const std::vector<StepContext::Json>& StepContext::Entries() {
  // Lines forgotten under it are gone from the entries too.
  if (trace_->LineCount() < entries_mark_ + entries_.size()) entries_.clear();
  for (Json& entry : trace_->EntriesSince(entries_mark_ + entries_.size()))
    entries_.push_back(std::move(entry));
  return entries_;
}

// "kind" and "step" come first; a field with either name replaces that value in place.
void StepContext::Result(Json fields) {
  Json entry = {{"kind", "result"}, {"step", step_}};
  for (auto it = fields.begin(); it != fields.end(); ++it) entry[it.key()] = it.value();
  trace_->Record(std::move(entry));
}

// Keeps the first message of the step; BeginStep clears it for the next step.
bool StepContext::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
  return false;
}

int StepContext::FreshSerial() {
  return trace_->FreshSerial();
}

// A null object takes no serial, so later serials are not shifted.
StepContext::Json StepContext::FreshSerialOrNull(const void* object) {
  return object ? Json(FreshSerial()) : Json(nullptr);
}

bool StepContext::NeedRuntime() {
  if (runtime_) return true;
  return Fail("no module runtime: play \"create_runtime\" first");
}

// A bare QCoreApplication is not enough for widgets.
bool StepContext::NeedWidgets() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  return Fail("widgets need a QApplication");
}

// Each directory is made only once; when one cannot be made, it is kept, gets no alias and is not
// tried again, and its accessor returns empty.
void StepContext::PrepareDirectories() {
  if (!advertisements_dir_) {
    // A directory of the run's own: the module's downloads never mix with
    // another run's, and go when the run ends.
    advertisements_dir_ = std::make_unique<QTemporaryDir>();
    if (advertisements_dir_->isValid()) {
      const std::string dir = advertisements_dir_->path().toStdString();
      host::common_utils::SetAdvertisementPath(dir);
      trace_->SetTextAlias(dir, "<advertisements>");
    }
  }
  if (!packages_dir_) {
    packages_dir_ = std::make_unique<QTemporaryDir>();
    if (packages_dir_->isValid())
      trace_->SetTextAlias(packages_dir_->path().toStdString(), "<packages>");
  }
}

// Resetting a QTemporaryDir removes the directory from disk; the aliases go first so later lines
// show real paths.
void StepContext::DropDirectories() {
  trace_->SetTextAlias(base_dir_, "");
  if (advertisements_dir_) {
    host::common_utils::ResetAdvertisementPath();
    trace_->SetTextAlias(advertisements_dir_->path().toStdString(), "");
    advertisements_dir_.reset();
  }
  if (packages_dir_) {
    trace_->SetTextAlias(packages_dir_->path().toStdString(), "");
    packages_dir_.reset();
  }
}

std::string StepContext::advertisement_dir() const {
  return advertisements_dir_ && advertisements_dir_->isValid()
             ? advertisements_dir_->path().toStdString()
             : std::string();
}

std::string StepContext::packages_dir() const {
  return packages_dir_ && packages_dir_->isValid() ? packages_dir_->path().toStdString()
                                                   : std::string();
}

// A later call keeps the existing backend and its held answers.
void StepContext::StartBackend() {
  if (!backend_ && QCoreApplication::instance())
    backend_ = std::make_unique<FixtureBackend>();
}

void StepContext::StopBackend() { backend_.reset(); }

// Each turn drains the posted UI tasks, then checks both counts, then lets Qt process events for
// up to 5 ms so that backend answers and sockets can move.
bool StepContext::DeliverAnswers() {
  if (!QCoreApplication::instance()) return true;
  // Far beyond what a loaded machine needs; a step never hangs on it.
  constexpr qint64 kMaxDeliveryMs = 10000;
  auto undelivered = [this] { return backend_ ? backend_->UndeliveredCount() : 0; };
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    host::ui_thread::RunUntilIdle();
    if (undelivered() == 0 && host::ui_thread::PendingTaskCount() == 0) return true;
    if (waited.elapsed() >= kMaxDeliveryMs) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return Fail(std::to_string(undelivered()) + " backend answers and " +
              std::to_string(host::ui_thread::PendingTaskCount()) +
              " posted tasks not delivered after " + std::to_string(kMaxDeliveryMs / 1000) +
              " s");
}

// A server that failed to listen is kept, so each later call returns null without trying again.
LoopbackHttpServer* StepContext::server() {
  if (!server_) {
    server_ = std::make_unique<LoopbackHttpServer>();
    if (server_->is_listening()) trace_->SetTextAlias(server_->Url(""), "<server>");
  }
  return server_->is_listening() ? server_.get() : nullptr;
}

// Recurses into arrays and objects and leaves other non-string values unchanged. With address A,
// "<server>/x<server>" becomes "A/xA"; the search resumes after each inserted address.
bool StepContext::ExpandServer(nlohmann::ordered_json* value) {
  static const std::string kServer = "<server>";
  if (value->is_object() || value->is_array()) {
    for (auto& item : *value) {
      if (!ExpandServer(&item)) return false;
    }
    return true;
  }
  if (!value->is_string()) return true;
  std::string text = value->get<std::string>();
  if (text.find(kServer) == std::string::npos) return true;
  LoopbackHttpServer* loopback = server();
  if (!loopback) return Fail("the loopback server does not listen");
  const std::string address = loopback->Url("");
  for (size_t at = text.find(kServer); at != std::string::npos;
       at = text.find(kServer, at + address.size())) {
    text.replace(at, kServer.size(), address);
  }
  *value = text;
  return true;
}

// The trace restarts its numbering, so every mark goes back to zero.
void StepContext::ForgetRecords() {
  trace_->ForgetLines();
  trace_->RestartNumbering();
  if (server_) server_->ForgetRequests();
  if (backend_) backend_->ForgetRequests();
  mark_ = 0;
  scenario_mark_ = 0;
  entries_mark_ = 0;
  entries_.clear();
}

// The alias shows the URL as already aliased, so the port-bearing address appears as <server>.
// Each digest is remembered once so that StopServer can clear it.
void StepContext::AliasServedDigest(const std::string& url) {
  const std::string digest = util::crypto::Md5(url);
  trace_->SetTextAlias(digest, "md5(" + trace_->Aliased(url) + ")");
  if (std::find(served_digests_.begin(), served_digests_.end(), digest) == served_digests_.end())
    served_digests_.push_back(digest);
}

// The aliases go before the server does, because they depend on its address.
void StepContext::StopServer() {
  for (const std::string& digest : served_digests_) trace_->SetTextAlias(digest, "");
  served_digests_.clear();
  if (server_) trace_->SetTextAlias(server_->Url(""), "");
  server_.reset();
}

}  // namespace testing
}  // namespace host
