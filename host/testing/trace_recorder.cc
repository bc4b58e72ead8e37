#include "host/testing/trace_recorder.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/json/json_value.h"
#include "framework/model/model_impl.h"
#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/base/variant_json.h"
#include "host/common/ability_config_control.h"
#include "host/common/business_report_control.h"
#include "host/common/clock.h"
#include "host/common/company_contacts_control.h"
#include "host/common/download_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/run_observer.h"
#include "host/common/sidebar_control.h"
#include "host/common/signal_control.h"
#include "host/framework/alert_control.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/navigation_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/framework/view_model_control.h"
#include "host/qtkit/web_view_control.h"
#include "host/qtkit/widget_kit_control.h"
#include "host/testing/fake_model.h"
#include "host/testing/json_line.h"

namespace host {
namespace testing {
namespace {

// Log text is the module's; it may hold bytes that are not UTF-8, and the
// trace must still be one valid JSON object per line.
std::string ToLine(const TraceRecorder::Json& entry) { return JsonLine(entry); }

// Written in place of any credential found in a traced text.
constexpr char kRedacted[] = "<redacted>";

// An empty text counts as all digits, but Redacted skips empty secrets before asking.
bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == '_';
}

// The credentials the layer adds travel in headers that are never traced;
// a value the module itself sends could still repeat one. A numeric user id
// is hidden only where it stands alone, so that a longer number that happens
// to contain it stays readable.
std::string Redacted(std::string text) {
  // Read afresh on every call, so a credential changed mid-run is hidden from then on.
  const host::signal::Credentials credentials = host::signal::GetCredentials();
  for (const std::string* secret :
       {&credentials.token, &credentials.sign_key, &credentials.app_uid}) {
    if (secret->empty()) continue;
    // A digits-only secret is replaced only where it stands alone; any other secret is replaced
    // wherever it occurs. Example: app_uid "123" in "id=123&n=51234" hides the first 123 but not
    // the one inside 51234.
    const bool whole_word = AllDigits(*secret);
    size_t at = 0;
    while ((at = text.find(*secret, at)) != std::string::npos) {
      const size_t end = at + secret->size();
      const bool alone = (at == 0 || !IsWordChar(text[at - 1])) &&
                         (end == text.size() || !IsWordChar(text[end]));
      if (whole_word && !alone) {
        at = end;
        continue;
      }
      text.replace(at, secret->size(), kRedacted);
      // Moving past the inserted mark keeps the search from scanning the replacement again.
      at += sizeof(kRedacted) - 1;
    }
  }
  return text;
}

// The module cuts its log lines at this many bytes. Where the cut falls
// inside a text the trace aliases, what is left of that text at the line's
// end would still name the machine (a run's directory) or differ run to run
// (a port, a digest): it shows as the alias and kCutMark.
constexpr size_t kModuleLogCut = 1024;
// Appended after an alias, or used alone, where a cut line's end begins an aliased text.
constexpr char kCutMark[] = "...";
// Shorter ends are as likely a line's own words as the start of a text,
// but where they follow an aliased directory and a '/'.
constexpr size_t kShortestCutStart = 3;

// The fallback covers a value outside the enum's listed kinds.
const char* DynResEventName(host::dynres::DynResEvent::Kind kind) {
  using Event = host::dynres::DynResEvent;
  switch (kind) {
    case Event::kDelegateAdded: return "delegate_added";
    case Event::kUpdateRequested: return "update_requested";
    case Event::kUpdateDelivered: return "update_delivered";
    case Event::kDelegateRemoved: return "delegate_removed";
    case Event::kUpdatePushed: return "update_pushed";
  }
  return "unknown";
}

// Whatever the trace hears of is written down as the stand-in's own work,
// the reading of the event included: it is no part of the run it hears in.
template <class Observer>
auto AsStandInWork(Observer observer) {
  // The observer is moved into the lambda, and the guard lives across the whole call, covering
  // both the reading of the event and the Emit inside.
  return [observer = std::move(observer)](auto&&... args) {
    const host::ScopedStandInWork stand_in;
    return observer(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

// Nothing is watched until Start is called.
TraceRecorder::TraceRecorder() = default;

// Stopping here removes every observer that captured this, so none can call into a destroyed
// recorder.
TraceRecorder::~TraceRecorder() {
  if (running_) Stop();
}

// A second Start while running does nothing, so observer handles are never installed twice.
void TraceRecorder::Start() {
  if (running_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    // Only this thread drains the polled lists in Emit.
    owner_thread_ = std::this_thread::get_id();
    // Starting the seen counts at the lists' current sizes keeps calls made before Start out of
    // the trace.
    seen_service_calls_ = host::ModuleServiceCalls().size();
    seen_manifest_requests_ = host::ManifestRequests().size();
    seen_navigate_calls_ = host::NavigateServiceCalls().size();
  }

  framework::ModelImpl::SetFireObserver(
      AsStandInWork([this](const framework::ModelImpl& model, unsigned event,
                           const base::variant::Variant* payload) {
        Json entry = {{"kind", "event"}, {"model", model.model_id()}};
        // Models the host knows by no id are told apart by serial.
        if (model.model_id() == 0) entry["instance"] = SerialOf(&model);
        entry["event"] = event;
        if (payload) entry["payload"] = VariantToJson(*payload);
        Emit(std::move(entry));
      }));
  FakeModel::SetCallObserver(
      AsStandInWork([this](const FakeModel& model, const FakeModel::CallRecord& call) {
        Json entry = {{"kind", "host_call"}, {"model", model.model_id()}, {"call", call.id}};
        if (call.in) entry["in"] = VariantToJson(*call.in);
        entry["with_result"] = call.with_result;
        if (call.p2p) {
          entry["p2p"] = true;
          // The observer pointer is shown only as a serial, so the trace never holds a raw
          // address.
          entry["observer"] = SerialOf(reinterpret_cast<const void*>(call.observer));
        }
        Emit(std::move(entry));
      }));
  extension_observer_ = host::AddExtensionObserver(
      AsStandInWork([this](const host::ExtensionRegistration& r) {
        Emit({{"kind", "extension_registered"},
              {"point", r.contribution_point},
              {"id", r.extension_id},
              {"module", r.module}});
      }),
      AsStandInWork([this](const host::VisibilityChange& v) {
        Emit({{"kind", "visibility"},
              {"id", v.extension_id},
              {"visible", v.visible}});
      }));
  analytics_observer_ = base::analytics::AddEventObserver(
      AsStandInWork([this](const base::analytics::RecordedEvent& e) {
        Json properties = Json::object();
        // Properties are copied key by key into a JSON object.
        for (const auto& [key, value] : e.properties) properties[key] = value;
        Emit({{"kind", "analytics"},
              {"api", e.api},
              {"name", e.name},
              {"properties", std::move(properties)}});
      }));
  report_observer_ = host::business_report::AddReportObserver(
      AsStandInWork([this](const host::business_report::RecordedReport& r) {
        Json entry = {{"kind", "business_report"},
                      {"report", host::business_report::ReportKindName(r.kind)},
                      {"type", r.type},
                      {"id", r.params.id},
                      {"name", r.params.name},
                      {"business_id", r.params.business_id}};
        // Only banner clicks carry a click type, so other reports omit the key.
        if (r.kind == host::business_report::ReportKind::kBannerClick)
          entry["click_type"] = r.click_type;
        Emit(std::move(entry));
      }));
  WatchServices();
  WatchSurfaces();
  // Line numbers are left out so that a trace stays comparable across edits
  // that only move code.
  // The host's own lines name their file by its full path; the trace keeps
  // the file name, so that it reads the same on every machine.
  base::log::SetLogSink(AsStandInWork([this](base::log::LogRecord&& r) {
    // Example: "/src/host/common/clock.cc" is traced as "clock.cc"; a file with no slash is kept
    // whole.
    const size_t slash = r.file.rfind('/');
    Emit({{"kind", "log"},
          {"level", r.level},
          {"file", slash == std::string::npos ? r.file : r.file.substr(slash + 1)},
          {"function", r.function},
          {"text", CutAliasMasked(std::move(r.text))}});
  }));
}

// The log sink goes first and the model observers last. The final drain under the lock records
// polled calls made since the last Emit before running_ turns false.
void TraceRecorder::Stop() {
  if (!running_) return;
  base::log::SetLogSink(nullptr);
  UnwatchSurfaces();
  UnwatchServices();
  FakeModel::SetCallObserver(nullptr);
  framework::ModelImpl::SetFireObserver(nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  TakePolledLocked();
  running_ = false;
}

void TraceRecorder::WatchServices() {
  request_observer_ = host::signal::AddRequestObserver(
      AsStandInWork([this](const host::signal::RecordedRequest& r) {
        // Names and values go into two parallel arrays, so the order of the request's parameters
        // is kept and only values are redacted.
        Json params = Json::array();
        Json values = Json::array();
        for (const auto& [name, value] : r.request.params) {
          params.push_back(name);
          values.push_back(Redacted(value));
        }
        size_t seq;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // seq is the request's 1-based place since the last RestartRequestNumbering, taken under
          // the lock so concurrent requests get distinct numbers; RequestIdOf maps it back.
          request_ids_.push_back(r.id);
          seq = request_ids_.size();
        }
        Json entry = {{"kind", "request"},
                      {"seq", seq},
                      {"path", r.path},
                      {"method", r.method_name},
                      {"params", std::move(params)},
                      {"values", std::move(values)},
                      {"has_body", r.request.has_body}};
        // The body key appears only when the request has one; has_body is always written.
        if (r.request.has_body) entry["body"] = Redacted(r.request.body);
        entry["switches"] = {{"common_params", r.request.with_common_params},
                             {"sign", r.request.with_sign},
                             {"token", r.request.with_token},
                             {"app_uid", r.request.with_app_uid}};
        Emit(std::move(entry));
      }));
  download_observer_ = host::download::AddObserver(AsStandInWork([this](const host::download::
                                                                            DownloadEvent& e) {
    using Event = host::download::DownloadEvent;
    Json seq;
    bool started = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A linear search is used because a download's seq is its position in download_ids_.
      const auto known = std::find(download_ids_.begin(), download_ids_.end(), e.download.id);
      // A first start of an id gets the next number; any other event for a known id reuses the
      // number of its start.
      if (e.kind == Event::kStarted && known == download_ids_.end()) {
        download_ids_.push_back(e.download.id);
        seq = download_ids_.size();
        started = true;
      } else {
        // A download the trace never saw start has no number to go by.
        seq = known == download_ids_.end() ? Json(nullptr)
                                            : Json(known - download_ids_.begin() + 1);
      }
    }
    if (started) {
      Emit({{"kind", "download"},
            {"event", "started"},
            {"seq", seq},
            {"url", e.download.url},
            {"save_path", e.download.save_path},
            {"md5", e.download.md5}});
      return;
    }
    // Any event that is not a first start is written with its code, as dropped for kDropped and as
    // completed otherwise.
    Emit({{"kind", "download"},
          {"event", e.kind == Event::kDropped ? "dropped" : "completed"},
          {"seq", seq},
          {"code", e.code}});
  }));
  dynres_observer_ =
      host::dynres::AddObserver(AsStandInWork([this](const host::dynres::DynResEvent& e) {
        using Event = host::dynres::DynResEvent;
        Json entry = {{"kind", "dynamic_res"}, {"event", DynResEventName(e.kind)}};
        // A removed delegate carries no res_id in the entry; "repeated" appears only when true, so
        // ordinary adds stay short.
        if (e.kind != Event::kDelegateRemoved) entry["res_id"] = e.res_id;
        if (e.kind == Event::kDelegateAdded && e.repeated) entry["repeated"] = true;
        // Only these three kinds write code, path and version.
        if (e.kind == Event::kUpdateRequested || e.kind == Event::kUpdateDelivered ||
            e.kind == Event::kUpdatePushed) {
          entry["code"] = e.code;
          entry["path"] = e.path;
          entry["version"] = e.version;
        }
        Emit(std::move(entry));
      }));
  ability_config_observer_ = host::ability_config::AddObserver(
      AsStandInWork([this](const host::ability_config::AbilityConfigEvent& e) {
        Emit({{"kind", "ability_config"},
              {"event", host::ability_config::AbilityConfigEventName(e.kind)},
              {"group", e.group_id},
              {"key", e.id},
              {"flag", e.flag}});
      }));
}

void TraceRecorder::UnwatchServices() {
  host::signal::RemoveRequestObserver(request_observer_);
  host::download::RemoveObserver(download_observer_);
  host::dynres::RemoveObserver(dynres_observer_);
  base::analytics::RemoveEventObserver(analytics_observer_);
  host::business_report::RemoveReportObserver(report_observer_);
  host::RemoveExtensionObserver(extension_observer_);
  host::ability_config::RemoveObserver(ability_config_observer_);
  // Zeroing the handles leaves no stale id behind for a later Stop or Start.
  ability_config_observer_ = 0;
  request_observer_ = download_observer_ = dynres_observer_ = 0;
  analytics_observer_ = report_observer_ = extension_observer_ = 0;
}

namespace {

// The fallback covers a value outside the enum's three listed events.
const char* TimerEventName(host::clock::TimerEvent event) {
  switch (event) {
    case host::clock::TimerEvent::kArmed: return "armed";
    case host::clock::TimerEvent::kFired: return "fired";
    case host::clock::TimerEvent::kStopped: return "stopped";
  }
  return "unknown";
}

}  // namespace

void TraceRecorder::WatchSurfaces() {
  view_model_observer_ = host::AddViewModelObserver(AsStandInWork([this](
                                                                      const host::ViewModelOutput&
                                                                          o) {
    using Kind = host::ViewModelOutput::Kind;
    // Any kind other than prop or state is traced as an action.
    const char* kind = o.kind == Kind::kProp ? "prop" : o.kind == Kind::kState ? "state" : "action";
    Json entry = {{"kind", kind},
                  {"view_model", ViewModelSerialOf(o.serial)},
                  {"type", o.view_model_type},
                  {"id", o.id}};
    // An action's variant is its payload, while a prop's or state's is its value.
    if (o.has_value) entry[o.kind == Kind::kAction ? "payload" : "value"] = VariantToJson(o.value);
    Emit(std::move(entry));
  }));
  web_page_observer_ = host::AddWebPageObserver(AsStandInWork([this](
                                                                  const host::WebPageOpening& w) {
    Json entry = {{"kind", "open_web_page"},
                  {"url", w.url},
                  {"context_view_model_type", w.context_view_model_type},
                  {"flag", w.flag}};
    if (w.has_options) entry["options"] = VariantToJson(w.options);
    // params is always written, even when options are absent.
    entry["params"] = {{"replace", w.params.replace},
                       {"open_mode", w.params.open_mode},
                       {"window_count", w.params.window_count},
                       {"width", w.params.width},
                       {"height", w.params.height},
                       {"title", w.params.title},
                       {"target", w.params.target},
                       {"source", w.params.source}};
    Emit(std::move(entry));
  }));
  page_push_observer_ = host::AddPagePushObserver(AsStandInWork([this](const host::PagePush& p) {
    Emit({{"kind", "page_push"},
          {"address", p.address},
          {"page_stack", p.page_stack},
          {"context_view_model_type", p.context_view_model_type},
          {"params", VariantToJson(p.params)}});
  }));
  alert_observer_ = host::AddAlertObserver(AsStandInWork([this](const host::AlertShown& a) {
    Emit({{"kind", "alert"},
          {"view_model", ViewModelSerialOf(a.view_model_serial)},
          {"type", a.view_model_type},
          {"content", a.content},
          {"positive", a.positive_text},
          {"negative", a.negative_text}});
  }));
  sidebar_observer_ =
      host::sidebar::AddObserver(AsStandInWork([this](const host::sidebar::SidebarOpening& o) {
        Json entry = {{"kind", "sidebar_open"}, {"info", VariantToJson(o.info)}};
        if (o.has_extra) entry["extra"] = VariantToJson(o.extra);
        entry["flag"] = o.flag;
        entry["text"] = o.text;
        // The entry's keys follow the opening's order: info, optional extra, flag, text, optional
        // second extra.
        if (o.has_second_extra) entry["second_extra"] = VariantToJson(o.second_extra);
        Emit(std::move(entry));
      }));
  timer_observer_ = host::clock::AddTimerObserver(
      AsStandInWork([this](uint64_t timer_id, host::clock::TimerEvent event, uint64_t ms) {
        int serial;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Timers are numbered by first appearance: the first timer id seen is 1, the next new
          // one 2, until RestartNumbering clears the map.
          auto it = timer_serials_.find(timer_id);
          if (it == timer_serials_.end()) {
            it = timer_serials_.emplace(timer_id, static_cast<int>(timer_serials_.size()) + 1)
                     .first;
          }
          serial = it->second;
        }
        Json entry = {{"kind", "timer"}, {"timer", serial}, {"event", TimerEventName(event)}};
        // Only arming carries a duration; fired and stopped entries have none.
        if (event == host::clock::TimerEvent::kArmed) entry["ms"] = ms;
        Emit(std::move(entry));
      }));
  invite_observer_ = host::AddContactInviteObserver(AsStandInWork([this](const host::ContactInvite&
                                                                             i) {
    Emit({{"kind", "invite"},
          {"context_view_model_type", i.context_view_model_type},
          {"origin", i.origin}});
  }));
  command_observer_ =
      host::AddExtensionCommandObserver(AsStandInWork([this](const host::ExtensionCommand& c) {
        Json entry = {{"kind", "extension_command"}, {"id", c.extension_id}, {"name", c.name}};
        if (c.has_args) entry["args"] = VariantToJson(c.args);
        Emit(std::move(entry));
      }));
  web_view_observer_ = host::qtkit::AddWebViewObserver(AsStandInWork([this](const host::qtkit::
                                                                                WebViewEvent& e) {
    using Kind = host::qtkit::WebViewEvent::Kind;
    // External actions form their own entry kind and skip the load fields.
    if (e.kind == Kind::kExternalAction) {
      Emit({{"kind", "web_action"},
            {"url", e.url},
            {"plugin", e.plugin},
            {"action", e.action},
            {"payload", VariantToJson(e.payload)}});
      return;
    }
    Json entry = {{"kind", "web_load"},
                  {"event", e.kind == Kind::kLoadStarted ? "started"
                            : e.kind == Kind::kLoadState ? "state"
                                                         : "page_event"},
                  {"url", e.url}};
    // Only the load-state event carries a code, and a failure text only when one is given.
    if (e.kind == Kind::kLoadState) {
      entry["code"] = e.code;
      if (!e.failure.empty()) entry["failure"] = e.failure;
    }
    // A page event's payload is written only when it is not null.
    if (e.kind == Kind::kPageEvent && !e.payload.IsNull())
      entry["payload"] = VariantToJson(e.payload);
    Emit(std::move(entry));
  }));
  image_view_observer_ =
      host::qtkit::AddImageLoadObserver(AsStandInWork([this](const host::qtkit::ImageLoad& l) {
        Json entry = {{"kind", "image_view"}, {"source", l.source}, {"ok", l.ok}};
        // The failure text appears only for a failed load.
        if (!l.ok) entry["failure"] = l.failure;
        Emit(std::move(entry));
      }));
}

void TraceRecorder::UnwatchSurfaces() {
  host::RemoveViewModelObserver(view_model_observer_);
  host::RemoveWebPageObserver(web_page_observer_);
  host::RemovePagePushObserver(page_push_observer_);
  host::clock::RemoveTimerObserver(timer_observer_);
  host::RemoveContactInviteObserver(invite_observer_);
  host::RemoveExtensionCommandObserver(command_observer_);
  host::RemoveAlertObserver(alert_observer_);
  host::sidebar::RemoveObserver(sidebar_observer_);
  // Each handle is zeroed after its removal, as in UnwatchServices.
  view_model_observer_ = web_page_observer_ = page_push_observer_ = timer_observer_ = 0;
  invite_observer_ = command_observer_ = alert_observer_ = sidebar_observer_ = 0;
  host::qtkit::RemoveWebViewObserver(web_view_observer_);
  host::qtkit::RemoveImageLoadObserver(image_view_observer_);
  web_view_observer_ = image_view_observer_ = 0;
}

// Host serial 0 stays 0 and is never numbered.
int TraceRecorder::ViewModelSerialOf(int host_serial) {
  if (host_serial == 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = view_model_serials_.find(host_serial);
  if (it != view_model_serials_.end()) return it->second;
  // A fresh heap byte gives a unique address for as long as view_model_tokens_ holds it, so the
  // view model draws its serial from the same counter as SerialOf without ever sharing one with a
  // real object.
  view_model_tokens_.push_back(std::make_unique<char>());
  const int serial = SerialOfLocked(view_model_tokens_.back().get());
  // Kept in its own map, so ForgetAddresses does not renumber view models.
  view_model_serials_[host_serial] = serial;
  return serial;
}

void TraceRecorder::RestartNumbering() {
  // Called before taking the lock because std::mutex is not recursive and RestartRequestNumbering
  // locks it too.
  RestartRequestNumbering();
  std::lock_guard<std::mutex> lock(mutex_);
  // Timer numbering restarts at 1 for the next timer seen.
  timer_serials_.clear();
}

void TraceRecorder::RestartRequestNumbering() {
  std::lock_guard<std::mutex> lock(mutex_);
  request_ids_.clear();
  download_ids_.clear();
}

uint64_t TraceRecorder::RequestIdOf(uint64_t seq) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // seq is 1-based; 0 or a number past the last request gives 0. Example: seq 2 returns
  // request_ids_[1].
  return seq >= 1 && seq <= request_ids_.size() ? request_ids_[seq - 1] : 0;
}

int64_t TraceRecorder::DownloadIdOf(uint64_t seq) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Same 1-based mapping as RequestIdOf, over download ids.
  return seq >= 1 && seq <= download_ids_.size() ? download_ids_[seq - 1] : 0;
}

void TraceRecorder::SetLineSink(LineSink sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sink is called with mutex_ held in AppendLocked, so it must not call back into any locking
  // method here or it would deadlock.
  sink_ = std::move(sink);
}

void TraceRecorder::SetTextAlias(const std::string& text,
                                 const std::string& alias) {
  std::lock_guard<std::mutex> lock(mutex_);
  // At most one alias per text: an existing entry for the same text is removed first, so a
  // replaced alias moves to the end of the order.
  for (auto it = aliases_.begin(); it != aliases_.end(); ++it) {
    if (it->first != text) continue;
    aliases_.erase(it);
    break;
  }
  // An empty text or alias only removes; nothing empty is ever stored.
  if (!text.empty() && !alias.empty()) aliases_.emplace_back(text, alias);
}

std::string TraceRecorder::Aliased(std::string text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return AliasedLocked(std::move(text));
}

// Aliases are applied in list order, each one to the result of the ones before.
std::string TraceRecorder::AliasedLocked(std::string text) const {
  for (const auto& [from, to] : aliases_) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

std::string TraceRecorder::CutAliasMasked(std::string text) const {
  // Only a line exactly the module's cut length can have been cut, so every other line passes
  // unchanged.
  if (text.size() != kModuleLogCut) return text;
  std::lock_guard<std::mutex> lock(mutex_);
  size_t longest = 0;
  for (const auto& alias : aliases_) longest = std::max(longest, alias.first.size());
  // With no aliased text longer than the shortest end, no cut end can begin one.
  if (longest <= kShortestCutStart) return text;
  // The earliest start gives the longest end. A text the trace aliases
  // starts a word wherever a line names it (after a quote, a space, a
  // colon or a slash), so an end that starts inside a word is the line's own.
  const size_t last = text.size() - kShortestCutStart;
  // Candidate ends run from longest - 1 characters down to kShortestCutStart characters, so an end
  // is always shorter than the longest aliased text.
  for (size_t at = text.size() - std::min(text.size(), longest - 1); at <= last; ++at) {
    if (at > 0 && IsWordChar(text[at - 1])) continue;
    const size_t length = text.size() - at;
    const std::string* named = nullptr;
    bool several = false;
    for (const auto& [from, to] : aliases_) {
      // An aliased text matches when the end is a proper prefix of it; a text no longer than the
      // end would have been found whole.
      if (from.size() <= length || from.compare(0, length, text, at, length) != 0) continue;
      // several turns true once two matching texts have different aliases.
      several = several || (named && *named != to);
      named = &to;
    }
    if (!named) continue;
    // Two run directories made alike may begin with the same text: the mark
    // alone then, rather than a name that may be the other's.
    text.replace(at, length, several ? kCutMark : *named + kCutMark);
    return text;
  }
  // After an aliased directory and a '/', a shorter end is the start of a
  // name in that directory (a picture's digest, which differs from play to
  // play): too few characters to tell which text they begin, so the mark
  // alone.
  for (size_t length = kShortestCutStart - 1; length > 0; --length) {
    const size_t at = text.size() - length;
    if (text[at - 1] != '/') continue;
    bool after_alias = false, begins_alias = false;
    for (const auto& alias : aliases_) {
      const std::string& from = alias.first;
      const size_t slash = at - 1;
      // The text before the slash is still raw here, as aliasing happens later in AppendLocked, so
      // it is matched against the aliased texts themselves.
      after_alias = after_alias || (from.size() <= slash &&
                                    text.compare(slash - from.size(), from.size(), from) == 0);
      begins_alias = begins_alias ||
                     (from.size() > length && from.compare(0, length, text, at, length) == 0);
    }
    if (!after_alias || !begins_alias) continue;
    // Example: a line ending "/d/run/3f", where "/d/run" and a digest starting "3f" are both
    // aliased, ends as "/d/run/...".
    text.replace(at, length, kCutMark);
    return text;
  }
  return text;
}

void TraceRecorder::Step(const std::string& name, Json fields) {
  Json entry = {{"kind", "step"}, {"name", name}};
  // Each field's key is written after kind and name, so a field with either key replaces it; a
  // non-object fields value adds nothing.
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it)
      entry[it.key()] = it.value();
  }
  Emit(std::move(entry));
}

void TraceRecorder::Record(Json entry) { Emit(std::move(entry)); }

// The same address keeps its serial until ForgetAddresses; serials start at 1.
int TraceRecorder::SerialOf(const void* object) {
  std::lock_guard<std::mutex> lock(mutex_);
  return SerialOfLocked(object);
}

int TraceRecorder::FreshSerial() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each call stores a new byte, so every call returns a new serial.
  fresh_tokens_.push_back(std::make_unique<char>());
  return SerialOfLocked(fresh_tokens_.back().get());
}

void TraceRecorder::ForgetAddresses() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the address map is cleared: last_serial_ keeps counting, so an address reused by a later
  // object gets a new serial, never an old one.
  serials_.clear();
}

int TraceRecorder::SerialOfLocked(const void* object) {
  auto it = serials_.find(object);
  if (it != serials_.end()) return it->second;
  // Serials are 1-based and only grow.
  const int serial = ++last_serial_;
  serials_[object] = serial;
  return serial;
}

void TraceRecorder::ForgetLines() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

size_t TraceRecorder::LineCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.size();
}

// A copy, so the caller may keep it while recording goes on.
std::vector<std::string> TraceRecorder::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<TraceRecorder::Json> TraceRecorder::Entries() const { return EntriesSince(0); }

std::vector<TraceRecorder::Json> TraceRecorder::EntriesSince(size_t from) const {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lines are copied under the lock and parsed after it, so slow parsing does not block
    // recording; a start at or past the end gives none.
    if (from < lines_.size())
      lines.assign(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end());
  }
  std::vector<Json> entries;
  entries.reserve(lines.size());
  for (const std::string& line : lines) {
    // A line may carry an object of many keys from outside, which the
    // library's own parse takes in time quadratic in its keys; the host's
    // parse takes it in linear time. Only a line nested deeper than the
    // host's parse allows goes to the library's.
    base::json::JsonValue value;
    // A return of 0 marks the host parse's success.
    if (value.ParseFromJson(line) == 0) {
      entries.push_back(value.raw());
    } else {
      // With exceptions off, a line the library cannot parse becomes a discarded value rather than
      // throwing.
      entries.push_back(Json::parse(line, nullptr, /*allow_exceptions=*/false));
    }
  }
  return entries;
}

std::vector<TraceRecorder::Json> TraceRecorder::EntriesOfKind(
    const std::string& kind) const {
  std::vector<Json> out;
  // Only objects whose "kind" is this kind are kept; value() gives "" when the key is absent.
  for (Json& entry : Entries()) {
    if (entry.is_object() && entry.value("kind", "") == kind)
      out.push_back(std::move(entry));
  }
  return out;
}

TraceRecorder::Json TraceRecorder::VariantToJson(
    const base::variant::Variant& value) {
  return base::variant::ToJsonTree(value);
}

void TraceRecorder::Emit(Json entry) {
  // Writing the trace is the stand-in's own work, whatever it records.
  const host::ScopedStandInWork stand_in;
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
  // Example: 5 seen but the list now holds 2 means it was reset, so both are traced.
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
  // Aliasing runs on the serialized line, so every text anywhere in the entry is aliased; the sink
  // then gets the exact stored line.
  lines_.push_back(AliasedLocked(ToLine(entry)));
  if (sink_) sink_(lines_.back());
}

}  // namespace testing
}  // namespace host
