#include "host/testing/trace_recorder.h"

#include <utility>

#include "base/json/json_value.h"
#include "framework/model/model_impl.h"
#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/common/business_report_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/testing/fake_model.h"

namespace host {
namespace testing {
namespace {

// Log text is the module's; it may hold bytes that are not UTF-8, and the
// trace must still be one valid JSON object per line.
std::string ToLine(const TraceRecorder::Json& entry) {
  return entry.dump(-1, ' ', false, TraceRecorder::Json::error_handler_t::replace);
}

}  // namespace

TraceRecorder::TraceRecorder() = default;

TraceRecorder::~TraceRecorder() {
  if (running_) Stop();
}

void TraceRecorder::Start() {
  if (running_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    owner_thread_ = std::this_thread::get_id();
    seen_service_calls_ = host::ModuleServiceCalls().size();
    seen_manifest_requests_ = host::ManifestRequests().size();
    seen_navigate_calls_ = host::NavigateServiceCalls().size();
  }

  framework::ModelImpl::SetFireObserver(
      [this](const framework::ModelImpl& model, unsigned event,
             const base::variant::Variant* payload) {
        Json entry = {{"kind", "event"}, {"model", model.model_id()}};
        // Models the host knows by no id are told apart by serial.
        if (model.model_id() == 0) entry["instance"] = SerialOf(&model);
        entry["event"] = event;
        if (payload) entry["payload"] = VariantToJson(*payload);
        Emit(std::move(entry));
      });
  FakeModel::SetCallObserver([this](const FakeModel& model,
                                    const FakeModel::CallRecord& call) {
    Json entry = {{"kind", "host_call"}, {"model", model.model_id()},
                  {"call", call.id}};
    if (call.in) entry["in"] = VariantToJson(*call.in);
    entry["with_result"] = call.with_result;
    if (call.p2p) {
      entry["p2p"] = true;
      entry["observer"] =
          SerialOf(reinterpret_cast<const void*>(call.observer));
    }
    Emit(std::move(entry));
  });
  host::SetExtensionObserver(
      [this](const host::ExtensionRegistration& r) {
        Emit({{"kind", "extension_registered"},
              {"point", r.contribution_point},
              {"id", r.extension_id},
              {"module", r.module}});
      },
      [this](const host::VisibilityChange& v) {
        Emit({{"kind", "visibility"},
              {"id", v.extension_id},
              {"visible", v.visible}});
      });
  base::analytics::SetEventObserver(
      [this](const base::analytics::RecordedEvent& e) {
        Json properties = Json::object();
        for (const auto& [key, value] : e.properties) properties[key] = value;
        Emit({{"kind", "analytics"},
              {"api", e.api},
              {"name", e.name},
              {"properties", std::move(properties)}});
      });
  host::business_report::SetReportObserver(
      [this](const host::business_report::RecordedReport& r) {
        Json entry = {{"kind", "business_report"},
                      {"report", host::business_report::ReportKindName(r.kind)},
                      {"type", r.type},
                      {"id", r.params.id},
                      {"name", r.params.name},
                      {"business_id", r.params.business_id}};
        if (r.kind == host::business_report::ReportKind::kBannerClick)
          entry["click_type"] = r.click_type;
        Emit(std::move(entry));
      });
  // Line numbers are left out so that a trace stays comparable across edits
  // that only move code.
  // The host's own lines name their file by its full path; the trace keeps
  // the file name, so that it reads the same on every machine.
  base::log::SetLogSink([this](base::log::LogRecord&& r) {
    const size_t slash = r.file.rfind('/');
    Emit({{"kind", "log"},
          {"level", r.level},
          {"file", slash == std::string::npos ? r.file : r.file.substr(slash + 1)},
          {"function", r.function},
          {"text", r.text}});
  });
}

void TraceRecorder::Stop() {
  if (!running_) return;
  base::log::SetLogSink(nullptr);
  host::business_report::SetReportObserver(nullptr);
  base::analytics::SetEventObserver(nullptr);
  host::SetExtensionObserver(nullptr, nullptr);
  FakeModel::SetCallObserver(nullptr);
  framework::ModelImpl::SetFireObserver(nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  TakePolledLocked();
  running_ = false;
}

void TraceRecorder::SetLineSink(LineSink sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sink_ = std::move(sink);
}

void TraceRecorder::SetTextAlias(const std::string& text,
                                 const std::string& alias) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = aliases_.begin(); it != aliases_.end(); ++it) {
    if (it->first != text) continue;
    aliases_.erase(it);
    break;
  }
  if (!text.empty() && !alias.empty()) aliases_.emplace_back(text, alias);
}

std::string TraceRecorder::Aliased(std::string text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return AliasedLocked(std::move(text));
}

std::string TraceRecorder::AliasedLocked(std::string text) const {
  for (const auto& [from, to] : aliases_) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

void TraceRecorder::Step(const std::string& name, Json fields) {
  Json entry = {{"kind", "step"}, {"name", name}};
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it)
      entry[it.key()] = it.value();
  }
  Emit(std::move(entry));
}

void TraceRecorder::Record(Json entry) { Emit(std::move(entry)); }

int TraceRecorder::SerialOf(const void* object) {
  std::lock_guard<std::mutex> lock(mutex_);
  return SerialOfLocked(object);
}

int TraceRecorder::SerialOfLocked(const void* object) {
  auto it = serials_.find(object);
  if (it != serials_.end()) return it->second;
  const int serial = static_cast<int>(serials_.size()) + 1;
  serials_[object] = serial;
  return serial;
}

std::vector<std::string> TraceRecorder::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<TraceRecorder::Json> TraceRecorder::Entries() const {
  std::vector<Json> entries;
  for (const std::string& line : Lines()) {
    entries.push_back(Json::parse(line, nullptr, /*allow_exceptions=*/false));
  }
  return entries;
}

std::vector<TraceRecorder::Json> TraceRecorder::EntriesOfKind(
    const std::string& kind) const {
  std::vector<Json> out;
  for (Json& entry : Entries()) {
    if (entry.is_object() && entry.value("kind", "") == kind)
      out.push_back(std::move(entry));
  }
  return out;
}

TraceRecorder::Json TraceRecorder::VariantToJson(
    const base::variant::Variant& value) {
  return value.ToJson().raw();
}

void TraceRecorder::Emit(Json entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The polled lists are the UI thread's; a line from another thread only
  // adds itself.
  if (running_ && std::this_thread::get_id() == owner_thread_) {
    TakePolledLocked();
  }
  AppendLocked(entry);
}

void TraceRecorder::TakePolledLocked() {
  // A reset of the host's lists starts them over.
  const std::vector<std::string> requests = host::ManifestRequests();
  if (requests.size() < seen_manifest_requests_) seen_manifest_requests_ = 0;
  for (size_t i = seen_manifest_requests_; i < requests.size(); ++i) {
    AppendLocked({{"kind", "manifest_request"}, {"module", requests[i]}});
  }
  seen_manifest_requests_ = requests.size();

  const std::vector<std::string> calls = host::ModuleServiceCalls();
  if (calls.size() < seen_service_calls_) seen_service_calls_ = 0;
  for (size_t i = seen_service_calls_; i < calls.size(); ++i) {
    AppendLocked({{"kind", "module_service"}, {"call", calls[i]}});
  }
  seen_service_calls_ = calls.size();

  const std::vector<host::NavigateServiceCall> navigations =
      host::NavigateServiceCalls();
  if (navigations.size() < seen_navigate_calls_) seen_navigate_calls_ = 0;
  for (size_t i = seen_navigate_calls_; i < navigations.size(); ++i) {
    Json entry = {{"kind", "navigate"}, {"call", navigations[i].id}};
    if (navigations[i].has_argument)
      entry["in"] = VariantToJson(navigations[i].argument);
    AppendLocked(entry);
  }
  seen_navigate_calls_ = navigations.size();
}

void TraceRecorder::AppendLocked(const Json& entry) {
  lines_.push_back(AliasedLocked(ToLine(entry)));
  if (sink_) sink_(lines_.back());
}

}  // namespace testing
}  // namespace host
