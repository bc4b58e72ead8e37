#include "host/testing/scenario_runner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/extension/extension.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_manifest.h"
#include "framework/module/module_runtime.h"
#include "framework/module/module_runtime_base.h"
#include "framework/view_model/view_model.h"
#include "advertisement_path.h"
#include "util/crypto.h"
#include "zorvansdk/configure_value_delegate.h"
#include "host/base/log_control.h"
#include "host/common/clock.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/push_control.h"
#include "host/common/signal_control.h"
#include "host/common/signal_wire.h"
#include "host/common/ui_thread.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/qtkit/qtkit_control.h"
#include "host/testing/container_helper.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/material_fixture.h"
#include "host/testing/module_library.h"
#include "host/testing/trace_recorder.h"

namespace host {
namespace testing {
namespace {

using Json = Scenario::Json;
using base::variant::Variant;

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 640;

const char* KindOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "nothing";
  }
}

Variant ToVariant(const Json& value) {
  return Variant::FromJson(base::json::JsonValue(value));
}

Json ToJson(const Variant& value) { return TraceRecorder::VariantToJson(value); }

constexpr char kRedacted[] = "<redacted>";

bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z') || c == '_';
}

// The credentials the layer adds travel in headers that are never traced;
// a value the module itself sends could still repeat one. A numeric user id
// is hidden only where it stands alone, so that a longer number that happens
// to contain it stays readable.
std::string Redacted(std::string text) {
  const host::signal::Credentials credentials = host::signal::GetCredentials();
  for (const std::string* secret :
       {&credentials.token, &credentials.sign_key, &credentials.app_uid}) {
    if (secret->empty()) continue;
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
      at += sizeof(kRedacted) - 1;
    }
  }
  return text;
}

// The trace names the library, not where this machine keeps it.
std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The fields of one step. Each step function reads its fields first: a read
// checks the field's kind and marks it known. Ready() then says whether the
// step may act, which is never during the checking pass; so one function
// both validates its step and plays it.
class StepFields {
 public:
  StepFields(const Json& step, bool checking)
      : step_(step), checking_(checking) {
    known_.insert("do");
  }

  bool Has(const char* key) const { return step_.contains(key); }

  // Any JSON value, null included; nullptr when absent.
  const Json* Value(const char* key) {
    known_.insert(key);
    auto it = step_.find(key);
    return it == step_.end() ? nullptr : &*it;
  }

  std::string Text(const char* key) {
    const Json* v = Value(key);
    if (!v) return Missing(key), std::string();
    return TextOf(key, *v);
  }
  std::string Text(const char* key, const std::string& fallback) {
    const Json* v = Value(key);
    return v ? TextOf(key, *v) : fallback;
  }

  bool Flag(const char* key, bool fallback) {
    const Json* v = Value(key);
    if (!v) return fallback;
    if (!v->is_boolean()) return Wrong(key, "a boolean", *v), fallback;
    return v->get<bool>();
  }
  bool Flag(const char* key) {
    if (!Has(key)) Missing(key);
    return Flag(key, false);
  }

  int64_t Integer(const char* key, int64_t min, int64_t max) {
    if (!Has(key)) return Missing(key), 0;
    return Integer(key, min, max, 0);
  }
  int64_t Integer(const char* key, int64_t min, int64_t max,
                  int64_t fallback) {
    const Json* v = Value(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) return Wrong(key, "an integer", *v), fallback;
    const bool fits = v->is_number_unsigned()
                          ? v->get<uint64_t>() <= static_cast<uint64_t>(max)
                          : v->get<int64_t>() >= min && v->get<int64_t>() <= max;
    if (!fits) {
      Fail("field \"" + std::string(key) + "\": " + v->dump() +
           " is out of range " + std::to_string(min) + ".." +
           std::to_string(max));
      return fallback;
    }
    return v->is_number_unsigned() ? static_cast<int64_t>(v->get<uint64_t>())
                                   : v->get<int64_t>();
  }

  uint64_t Unsigned(const char* key) {
    if (!Has(key)) return Missing(key), 0;
    return Unsigned(key, 0);
  }
  uint64_t Unsigned(const char* key, uint64_t fallback) {
    const Json* v = Value(key);
    if (!v) return fallback;
    if (v->is_number_unsigned()) return v->get<uint64_t>();
    if (v->is_number_integer() && v->get<int64_t>() >= 0)
      return static_cast<uint64_t>(v->get<int64_t>());
    Wrong(key, "an integer of 0 or more", *v);
    return fallback;
  }

  // An object, or null when `null_ok`; nullptr when absent (and then an
  // error when `required`).
  const Json* Object(const char* key, bool required, bool null_ok = false) {
    const Json* v = Value(key);
    if (!v) {
      if (required) Missing(key);
      return nullptr;
    }
    if (v->is_object() || (null_ok && v->is_null())) return v;
    Wrong(key, null_ok ? "an object or null" : "an object", *v);
    return nullptr;
  }

  // Exactly one of two fields.
  void OneOf(const char* a, const char* b) {
    if (Has(a) == Has(b)) {
      Fail(std::string("needs exactly one of \"") + a + "\" and \"" + b + "\"");
    }
  }

  void Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // True when the step may act now: every field read was well formed, no
  // field is unknown, and this is not the checking pass.
  bool Ready() {
    for (auto it = step_.begin(); it != step_.end(); ++it) {
      if (!known_.count(it.key())) Fail("unknown field \"" + it.key() + "\"");
    }
    return ok() && !checking_;
  }

 private:
  std::string TextOf(const char* key, const Json& v) {
    if (!v.is_string()) return Wrong(key, "a string", v), std::string();
    return v.get<std::string>();
  }
  void Missing(const char* key) {
    Fail("missing field \"" + std::string(key) + "\"");
  }
  void Wrong(const char* key, const char* expected, const Json& v) {
    Fail("field \"" + std::string(key) + "\": expected " + expected + ", got " +
         KindOf(v));
  }

  const Json& step_;
  const bool checking_;
  std::set<std::string> known_;
  std::string error_;
};

// What the host needs of a library before it may go: nothing of it shown
// and the module deactivated.
struct BuiltContribution {
  std::shared_ptr<framework::IExtensionInterface> extension;
  std::shared_ptr<framework::StatefulViewModel> view_model;
};

}  // namespace

class ScenarioRunner::Player {
 public:
  using StepFunction = bool (Player::*)(StepFields&);
  struct StepKind {
    const char* name;
    StepFunction function;
  };

  Player(TraceRecorder* trace, FakeHost* host, ScenarioOptions options)
      : trace_(trace), host_(host), options_(std::move(options)) {}
  ~Player() { Finish(); }

  static const std::vector<StepKind>& Kinds();
  static const StepKind* FindKind(const std::string& name) {
    for (const StepKind& kind : Kinds()) {
      if (name == kind.name) return &kind;
    }
    return nullptr;
  }

  // The checking pass of one step: its fields, not its effect.
  static bool Check(const Json& step, std::string* error) {
    const StepKind* kind = FindKind(step.value("do", ""));
    if (!kind) return false;
    Player checker(nullptr, nullptr, {});
    StepFields fields(step, /*checking=*/true);
    const bool ok = (checker.*kind->function)(fields) && fields.ok();
    if (!ok) *error = fields.error();
    return ok;
  }

  bool Play(const Scenario& scenario, std::string* error);
  void Finish();

  framework::module::IModuleRuntime* runtime() const { return runtime_; }
  ShownContribution* shown(const std::string& name) const {
    for (const auto& [as, shown] : shown_) {
      if (as == name) return shown.get();
    }
    return nullptr;
  }
  QWidget* window() const { return window_.get(); }
  std::string advertisement_dir() const {
    return advertisements_dir_ ? advertisements_dir_->path().toStdString() : std::string();
  }
  std::string packages_dir() const {
    return packages_dir_ ? packages_dir_->path().toStdString() : std::string();
  }

 private:
  // Steps, in the order of the format document.
  bool Load(StepFields& f);
  bool ActivateModule(StepFields& f);
  bool DeactivateModule(StepFields& f);
  bool Unload(StepFields& f);
  bool Manifest(StepFields& f);
  bool CreateRuntime(StepFields& f);
  bool RuntimeManifest(StepFields& f);
  bool ActivateRuntime(StepFields& f);
  bool BuildExtension(StepFields& f);
  bool Release(StepFields& f);
  bool LoadQtUi(StepFields& f);
  bool UnloadQtUi(StepFields& f);
  bool Show(StepFields& f);
  bool Hide(StepFields& f);
  bool HostModel(StepFields& f);
  bool HostAnswer(StepFields& f);
  bool HostEvent(StepFields& f);
  bool Config(StepFields& f);
  bool MeetingId(StepFields& f);
  bool MeetingItem(StepFields& f);
  bool StoreReview(StepFields& f);
  bool LogLevel(StepFields& f);
  bool ServerTime(StepFields& f);
  bool Advance(StepFields& f);
  bool Pump(StepFields& f);
  bool ModelCall(StepFields& f);
  bool Click(StepFields& f);
  bool FinishAnimations(StepFields& f);
  bool Screenshot(StepFields& f);
  bool Push(StepFields& f);
  bool BackendRoute(StepFields& f);
  bool BackendHold(StepFields& f);
  bool BackendDelay(StepFields& f);
  bool BackendRefuse(StepFields& f);
  bool BackendRelease(StepFields& f);
  bool DownloadMode(StepFields& f);
  bool DownloadComplete(StepFields& f);
  bool ListAdvertisements(StepFields& f);
  bool Package(StepFields& f);
  bool PackageAnswer(StepFields& f);
  bool Configure(StepFields& f);
  bool Expect(StepFields& f);

  // A result line of the step being played.
  void Result(Json fields) {
    Json entry = {{"kind", "result"}, {"step", current_step_}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
      entry[it.key()] = it.value();
    trace_->Record(std::move(entry));
  }
  // Objects a step made are named by serials of their own: keyed by
  // address, a new object at an address the allocator handed out again would
  // take an old object's name, and the trace would vary from run to run.
  int FreshSerial() {
    tokens_.push_back(std::make_unique<char>());
    return trace_->SerialOf(tokens_.back().get());
  }
  Json FreshSerialOrNull(const void* object) {
    return object ? Json(FreshSerial()) : Json(nullptr);
  }

  bool NeedRuntime(StepFields& f) {
    if (runtime_) return true;
    f.Fail("no module runtime: play \"create_runtime\" first");
    return false;
  }
  bool NeedWidgets(StepFields& f) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    f.Fail("widgets need a QApplication");
    return false;
  }
  FixtureBackend* Backend(StepFields& f) {
    if (!backend_) {
      if (!QCoreApplication::instance()) {
        f.Fail("the fixture backend needs a QCoreApplication");
        return nullptr;
      }
      backend_ = std::make_unique<FixtureBackend>();
    }
    return backend_.get();
  }
  QWidget* EnsureWindow();
  void WatchRequests(bool on);
  // The advertisement directory and the package root of this runner, made
  // on the first play, with their aliases in the trace.
  void PrepareDirectories();
  void WatchHostServices(bool on);
  // A file a step names, relative to the scenario's directory.
  std::string ScenarioFile(const std::string& name) const {
    return QDir(QString::fromStdString(base_dir_))
        .absoluteFilePath(QString::fromStdString(name))
        .toStdString();
  }
  // A picture description for a material answer from {"file": ...} or
  // {"served": ...}; false, with the reason in `error`, when the file
  // cannot be read.
  bool PictureFromFile(const Json& source, std::string* description,
                       std::string* error);
  void SyncVisibility() {
    for (auto& [as, shown] : shown_) shown->SyncVisibility();
  }

  TraceRecorder* trace_;
  FakeHost* host_;
  ScenarioOptions options_;
  std::string module_ = "advertisements";
  std::string current_step_;
  // The trace line where the latest step other than "expect" began.
  size_t mark_ = 0;

  ModuleLibrary library_;
  bool activated_ = false;
  bool qt_ui_loaded_ = false;
  bool watching_requests_ = false;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  std::vector<std::pair<std::string, BuiltContribution>> built_;
  std::vector<std::pair<std::string, std::unique_ptr<ShownContribution>>> shown_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<FixtureBackend> backend_;
  int runtime_serial_ = 0;
  // The layer's id of every traced request, by its "seq" less one.
  std::vector<uint64_t> request_ids_;
  // The download service's id of every traced download, likewise.
  std::vector<int64_t> download_ids_;
  bool watching_services_ = false;
  bool manual_downloads_ = false;
  std::string base_dir_ = ".";
  std::unique_ptr<QTemporaryDir> advertisements_dir_;
  std::unique_ptr<QTemporaryDir> packages_dir_;
  std::unique_ptr<LoopbackHttpServer> server_;
  // Kept, so that no object ever sits at an address a serial stands for.
  std::vector<std::unique_ptr<char>> tokens_;
};

const std::vector<ScenarioRunner::Player::StepKind>&
ScenarioRunner::Player::Kinds() {
  // Adding a step kind: one function and one line here (and its section of
  // docs/scenario-format.md).
  static const auto* kinds = new std::vector<StepKind>{
      {"load", &Player::Load},
      {"activate", &Player::ActivateModule},
      {"deactivate", &Player::DeactivateModule},
      {"unload", &Player::Unload},
      {"manifest", &Player::Manifest},
      {"create_runtime", &Player::CreateRuntime},
      {"runtime_manifest", &Player::RuntimeManifest},
      {"activate_runtime", &Player::ActivateRuntime},
      {"build_extension", &Player::BuildExtension},
      {"release", &Player::Release},
      {"load_qt_ui", &Player::LoadQtUi},
      {"unload_qt_ui", &Player::UnloadQtUi},
      {"show", &Player::Show},
      {"hide", &Player::Hide},
      {"host_model", &Player::HostModel},
      {"host_answer", &Player::HostAnswer},
      {"host_event", &Player::HostEvent},
      {"config", &Player::Config},
      {"meeting_id", &Player::MeetingId},
      {"meeting_item", &Player::MeetingItem},
      {"store_review", &Player::StoreReview},
      {"log_level", &Player::LogLevel},
      {"server_time", &Player::ServerTime},
      {"advance", &Player::Advance},
      {"pump", &Player::Pump},
      {"model_call", &Player::ModelCall},
      {"click", &Player::Click},
      {"finish_animations", &Player::FinishAnimations},
      {"screenshot", &Player::Screenshot},
      {"push", &Player::Push},
      {"backend_route", &Player::BackendRoute},
      {"backend_hold", &Player::BackendHold},
      {"backend_delay", &Player::BackendDelay},
      {"backend_refuse", &Player::BackendRefuse},
      {"backend_release", &Player::BackendRelease},
      {"download_mode", &Player::DownloadMode},
      {"download_complete", &Player::DownloadComplete},
      {"list_advertisements", &Player::ListAdvertisements},
      {"package", &Player::Package},
      {"package_answer", &Player::PackageAnswer},
      {"configure", &Player::Configure},
      {"expect", &Player::Expect},
  };
  return *kinds;
}

bool ScenarioRunner::Player::Play(const Scenario& scenario,
                                  std::string* error) {
  module_ = scenario.module();
  trace_->SetTextAlias(base_dir_, "");
  base_dir_ = QDir(QString::fromStdString(scenario.base_dir())).absolutePath().toStdString();
  // The scenario's own files are named from its directory, wherever the
  // machine keeps it.
  if (base_dir_ != "/") trace_->SetTextAlias(base_dir_, "<scenario>");
  PrepareDirectories();
  WatchRequests(true);
  WatchHostServices(true);
  const std::vector<Json>& steps = scenario.steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    const Json& step = steps[i];
    current_step_ = step.value("do", "");
    const StepKind* kind = FindKind(current_step_);
    if (current_step_ != "expect") mark_ = trace_->Lines().size();
    Json echo = Json::object();
    for (auto it = step.begin(); it != step.end(); ++it) {
      if (it.key() != "do") echo[it.key()] = it.value();
    }
    trace_->Step(current_step_, std::move(echo));
    StepFields fields(step, /*checking=*/false);
    const bool ok = kind && (this->*kind->function)(fields);
    // The host follows what its extensions say about their items.
    SyncVisibility();
    if (!ok) {
      std::string why = kind ? fields.error() : "unknown step";
      if (why.empty()) why = "failed";
      *error = "step " + std::to_string(i + 1) + " (\"" + current_step_ +
               "\"): " + why;
      trace_->Step("failed",
                   {{"at", i + 1}, {"do", current_step_}, {"error", why}});
      return false;
    }
  }
  trace_->Step("done");
  return true;
}

void ScenarioRunner::Player::Finish() {
  if (!trace_) return;  // the checking pass plays nothing
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    trace_->Step("hide", {{"as", it->first}, {"cleanup", true}});
    it->second->Hide();
  }
  shown_.clear();
  if (!built_.empty()) trace_->Step("release", {{"cleanup", true}});
  for (auto it = built_.rbegin(); it != built_.rend(); ++it) {
    it->second.view_model.reset();
    it->second.extension->OnUninit();
    it->second.extension.reset();
  }
  built_.clear();
  if (library_.is_open()) {
    if (qt_ui_loaded_) {
      trace_->Step("unload_qt_ui", {{"cleanup", true}});
      host::UnloadQtUi(module_);
    }
    if (activated_) {
      trace_->Step("deactivate", {{"cleanup", true}});
      library_.Deactivate();
    }
  }
  qt_ui_loaded_ = false;
  activated_ = false;
  runtime_ = nullptr;
  backend_.reset();
  if (library_.is_open()) {
    trace_->Step("unload", {{"cleanup", true}});
    library_.Close();
  }
  window_.reset();
  WatchRequests(false);
  WatchHostServices(false);
  if (manual_downloads_) host::download::SetManualMode(false);
  manual_downloads_ = false;
  trace_->SetTextAlias(base_dir_, "");
  if (server_) trace_->SetTextAlias(server_->Url(""), "");
  server_.reset();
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

void ScenarioRunner::Player::PrepareDirectories() {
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

void ScenarioRunner::Player::WatchHostServices(bool on) {
  if (on == watching_services_) return;
  watching_services_ = on;
  if (!on) {
    host::download::SetObserver(nullptr);
    host::dynres::SetObserver(nullptr);
    return;
  }
  host::download::SetObserver([this](const host::download::DownloadEvent& e) {
    const auto known =
        std::find(download_ids_.begin(), download_ids_.end(), e.download.id);
    if (e.kind == host::download::DownloadEvent::kStarted &&
        known == download_ids_.end()) {
      download_ids_.push_back(e.download.id);
      trace_->Record({{"kind", "download"},
                      {"event", "started"},
                      {"seq", download_ids_.size()},
                      {"url", e.download.url},
                      {"save_path", e.download.save_path},
                      {"md5", e.download.md5}});
      return;
    }
    // A download the trace never saw start has no number to go by.
    const Json seq = known == download_ids_.end()
                         ? Json(nullptr)
                         : Json(known - download_ids_.begin() + 1);
    trace_->Record({{"kind", "download"},
                    {"event", e.kind == host::download::DownloadEvent::kDropped
                                  ? "dropped"
                                  : "completed"},
                    {"seq", seq},
                    {"code", e.code}});
  });
  host::dynres::SetObserver([this](const host::dynres::DynResEvent& e) {
    static const char* const kEvents[] = {"delegate_added", "update_requested",
                                          "update_delivered", "delegate_removed"};
    Json entry = {{"kind", "dynamic_res"}, {"event", kEvents[e.kind]}};
    if (e.kind != host::dynres::DynResEvent::kDelegateRemoved)
      entry["res_id"] = e.res_id;
    if (e.kind == host::dynres::DynResEvent::kUpdateRequested ||
        e.kind == host::dynres::DynResEvent::kUpdateDelivered) {
      entry["code"] = e.code;
      entry["path"] = e.path;
      entry["version"] = e.version;
    }
    trace_->Record(std::move(entry));
  });
}

bool ScenarioRunner::Player::PictureFromFile(const Json& source,
                                             std::string* description,
                                             std::string* error) {
  const bool served = source.contains("served");
  const std::string name = source.value(served ? "served" : "file", "");
  QFile file(QString::fromStdString(ScenarioFile(name)));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "cannot read " + name;
    return false;
  }
  const QByteArray bytes = file.readAll();
  std::string url;
  if (served) {
    if (!server_) {
      server_ = std::make_unique<LoopbackHttpServer>();
      if (server_->is_listening()) trace_->SetTextAlias(server_->Url(""), "<server>");
    }
    if (!server_->is_listening()) {
      *error = "the loopback server does not listen";
      return false;
    }
    const std::string path = "/" + name;
    server_->Serve(path, bytes.toStdString());
    url = server_->Url(path);
  } else {
    url = "file://" + file.fileName().toStdString();
  }
  PictureFixture picture;
  picture.url = url;
  picture.md5 = util::crypto::Md5(bytes.constData(), static_cast<size_t>(bytes.size()));
  const std::string suffix = QFileInfo(file).suffix().toLower().toStdString();
  picture.format = source.value("format", suffix.empty() ? std::string("png") : suffix);
  *description = PictureDescription(picture);
  return true;
}

void ScenarioRunner::Player::WatchRequests(bool on) {
  if (on == watching_requests_) return;
  watching_requests_ = on;
  if (!on) {
    host::signal::SetRequestObserver(nullptr);
    return;
  }
  host::signal::SetRequestObserver(
      [this](const host::signal::RecordedRequest& r) {
        request_ids_.push_back(r.id);
        Json params = Json::array();
        Json values = Json::array();
        for (const auto& [name, value] : r.request.params) {
          params.push_back(name);
          values.push_back(Redacted(value));
        }
        Json entry = {{"kind", "request"},
                      {"seq", request_ids_.size()},
                      {"path", r.path},
                      {"method", r.method_name},
                      {"params", std::move(params)},
                      {"values", std::move(values)},
                      {"has_body", r.request.has_body}};
        if (r.request.has_body) entry["body"] = Redacted(r.request.body);
        entry["switches"] = {{"common_params", r.request.with_common_params},
                             {"sign", r.request.with_sign},
                             {"token", r.request.with_token},
                             {"app_uid", r.request.with_app_uid}};
        trace_->Record(std::move(entry));
      });
}

QWidget* ScenarioRunner::Player::EnsureWindow() {
  if (!window_) {
    window_ = std::make_unique<QWidget>();
    window_->setObjectName("host_window");
    window_->resize(kWindowWidth, kWindowHeight);
    new QVBoxLayout(window_.get());
    window_->show();
  }
  return window_.get();
}

// Module lifecycle -----------------------------------------------------------

bool ScenarioRunner::Player::Load(StepFields& f) {
  const std::string path = f.Text("library", options_.module_path);
  if (!f.Ready()) return f.ok();
  if (library_.is_open()) return f.Fail("a library is loaded already"), false;
  if (!library_.Open(path)) return f.Fail(library_.error()), false;
  Result({{"library", FileName(path)}});
  return true;
}

bool ScenarioRunner::Player::ActivateModule(StepFields& f) {
  if (!f.Ready()) return f.ok();
  if (!library_.is_open()) return f.Fail("no library: play \"load\" first"), false;
  library_.Activate();
  activated_ = true;
  Result({{"runtime_creator", host::HasRuntimeCreator(module_)},
          {"qt_ui", host::HasQtUi(module_)}});
  return true;
}

bool ScenarioRunner::Player::DeactivateModule(StepFields& f) {
  if (!f.Ready()) return f.ok();
  if (!activated_) return f.Fail("the module is not activated"), false;
  // The host drops its contributions before it deactivates a module.
  if (!shown_.empty() || !built_.empty())
    return f.Fail("hide and release every contribution first"), false;
  library_.Deactivate();
  activated_ = false;
  // Deactivate destroys the runtime.
  runtime_ = nullptr;
  Result({{"runtime_creator", host::HasRuntimeCreator(module_)}});
  return true;
}

bool ScenarioRunner::Player::Unload(StepFields& f) {
  if (!f.Ready()) return f.ok();
  if (!library_.is_open()) return f.Fail("no library is loaded"), false;
  if (activated_) return f.Fail("deactivate the module first"), false;
  if (qt_ui_loaded_) return f.Fail("unload the Qt UI first"), false;
  // Answers still held would reach code that is about to go.
  backend_.reset();
  if (!library_.Close()) return f.Fail(library_.error()), false;
  return true;
}

bool ScenarioRunner::Player::Manifest(StepFields& f) {
  const Json* manifest = f.Object("manifest", /*required=*/true, /*null_ok=*/true);
  if (manifest && manifest->is_object()) {
    for (auto it = manifest->begin(); it != manifest->end(); ++it) {
      const std::string& key = it.key();
      if (key == "klui_config") {
        if (!it->is_object())
          f.Fail("manifest \"klui_config\": expected an object");
      } else if (key == "name" || key == "qt_resource_path" ||
                 key == "qt_resource_root") {
        if (!it->is_string())
          f.Fail("manifest \"" + key + "\": expected a string");
      } else {
        f.Fail("manifest: unknown field \"" + key + "\"");
      }
    }
  }
  if (!f.Ready()) return f.ok();
  if (manifest->is_null()) {
    host::SetModuleManifest(module_, nullptr);
    return true;
  }
  auto made = std::make_shared<framework::module::ModuleManifest>();
  made->name = manifest->value("name", module_);
  made->qt_resource_path = manifest->value("qt_resource_path", "");
  made->qt_resource_root = manifest->value("qt_resource_root", "");
  if (manifest->contains("klui_config"))
    made->klui_config = ToVariant(manifest->at("klui_config"));
  host::SetModuleManifest(module_, std::move(made));
  return true;
}

bool ScenarioRunner::Player::CreateRuntime(StepFields& f) {
  const bool expect_same = f.Flag("expect_same", false);
  const bool expect_none = f.Flag("expect_none", false);
  if (expect_same && expect_none)
    f.Fail("\"expect_same\" and \"expect_none\" exclude each other");
  if (!f.Ready()) return f.ok();
  framework::module::IModuleRuntime* before = runtime_;
  const bool had_creator = host::HasRuntimeCreator(module_);
  framework::module::IModuleRuntime* runtime = host::CallRuntimeCreator(module_);
  if (runtime && runtime != before) runtime_serial_ = FreshSerial();
  Json result = {{"runtime", runtime ? Json(runtime_serial_) : Json(nullptr)}};
  if (before) result["same"] = runtime == before;
  Result(std::move(result));
  if (expect_none) {
    if (runtime) return f.Fail("the runtime creator gave a runtime"), false;
    return true;
  }
  if (!runtime) {
    f.Fail(had_creator ? "the runtime creator gave no runtime"
                       : "no runtime creator is registered for " + module_);
    return false;
  }
  runtime_ = runtime;
  if (expect_same && runtime != before)
    return f.Fail("the runtime creator gave another runtime"), false;
  return true;
}

bool ScenarioRunner::Player::RuntimeManifest(StepFields& f) {
  if (!f.Ready()) return f.ok();
  if (!NeedRuntime(f)) return false;
  // Every runtime of this host derives from its runtime base; that is where
  // the manifest the module received lives. Its constant is secret: only
  // its length is traced.
  auto* base = static_cast<framework::module::ModuleRuntimeBaseImpl*>(runtime_);
  const auto& manifest = base->manifest();
  if (!manifest) return f.Fail("the runtime holds no manifest"), false;
  Result({{"module", manifest->name},
          {"module_constant_length", manifest->module_constant.size()}});
  if (manifest->module_constant.empty())
    return f.Fail("the module constant was not written"), false;
  return true;
}

bool ScenarioRunner::Player::ActivateRuntime(StepFields& f) {
  if (!f.Ready()) return f.ok();
  if (!NeedRuntime(f)) return false;
  runtime_->Activate();
  const bool activated = runtime_->IsActivated();
  Result({{"activated", activated}});
  if (!activated) return f.Fail("the runtime did not activate"), false;
  return true;
}

// Contributions --------------------------------------------------------------

bool ScenarioRunner::Player::BuildExtension(StepFields& f) {
  const std::string id = f.Text("extension");
  const Json* params = f.Object("params", /*required=*/false);
  const std::string as = f.Text("as", id);
  if (!f.Ready()) return f.ok();
  if (!NeedRuntime(f)) return false;
  for (const auto& [name, built] : built_) {
    if (name == as) return f.Fail("\"" + as + "\" is built already"), false;
  }
  framework::extension::IExtensionProvider* extensions =
      runtime_->GetExtensionProvider();
  framework::IViewModelProvider* view_models = runtime_->GetViewModelProvider();
  if (!extensions) return f.Fail("the runtime has no extension provider"), false;
  if (!view_models) return f.Fail("the runtime has no view-model provider"), false;
  BuiltContribution built;
  built.extension = extensions->BuildExtension(
      {id, params ? ToVariant(*params) : Variant::EmptyMap()});
  if (!built.extension) return f.Fail("no extension for " + id), false;
  const Variant item = built.extension->GetItem();
  const int type = built.extension->GetViewModelType();
  built.view_model = view_models->BuildViewModel(type);
  Result({{"as", as},
          {"extension", FreshSerial()},
          {"item", ToJson(item)},
          {"view_model_type", type},
          {"view_model", FreshSerialOrNull(built.view_model.get())}});
  if (!built.view_model) {
    built.extension->OnUninit();
    return f.Fail("no view model of type " + std::to_string(type)), false;
  }
  built_.emplace_back(as, std::move(built));
  return true;
}

bool ScenarioRunner::Player::Release(StepFields& f) {
  const bool one = f.Has("as");
  const std::string as = f.Text("as", "");
  if (!f.Ready()) return f.ok();
  Json released = Json::array();
  for (auto it = built_.rbegin(); it != built_.rend();) {
    if (one && it->first != as) {
      ++it;
      continue;
    }
    it->second.view_model.reset();
    it->second.extension->OnUninit();
    it->second.extension.reset();
    released.push_back(it->first);
    it = decltype(it)(built_.erase(std::next(it).base()));
  }
  if (one && released.empty())
    return f.Fail("nothing is built as \"" + as + "\""), false;
  Result({{"released", std::move(released)}});
  return true;
}

bool ScenarioRunner::Player::LoadQtUi(StepFields& f) {
  if (!f.Ready()) return f.ok();
  if (!NeedRuntime(f) || !NeedWidgets(f)) return false;
  const size_t before = host::qtkit::ViewFuncRegistrations().size();
  if (!host::LoadQtUi(module_, runtime_))
    return f.Fail("the module registered no Qt UI"), false;
  qt_ui_loaded_ = true;
  Json views = Json::array();
  const auto registrations = host::qtkit::ViewFuncRegistrations();
  for (size_t i = before; i < registrations.size(); ++i) {
    views.push_back({{"point", registrations[i].point},
                     {"id", registrations[i].extension_id}});
  }
  Result({{"views", std::move(views)}});
  return true;
}

bool ScenarioRunner::Player::UnloadQtUi(StepFields& f) {
  if (!f.Ready()) return f.ok();
  if (!host::UnloadQtUi(module_))
    return f.Fail("the module registered no Qt UI"), false;
  qt_ui_loaded_ = false;
  return true;
}

bool ScenarioRunner::Player::Show(StepFields& f) {
  Contribution c;
  c.point = f.Text("point");
  c.extension_id = f.Text("extension");
  if (const Json* params = f.Object("params", /*required=*/false))
    c.params = ToVariant(*params);
  const std::string view = f.Text("view", "qt");
  if (view == "declarative") {
    c.view = ContributionView::kDeclarative;
    c.widget = f.Text("widget");
  } else if (view != "qt") {
    f.Fail("field \"view\": expected \"qt\" or \"declarative\"");
  }
  const std::string as = f.Text("as", c.extension_id);
  if (!f.Ready()) return f.ok();
  if (!NeedRuntime(f) || !NeedWidgets(f)) return false;
  if (shown(as)) return f.Fail("\"" + as + "\" is shown already"), false;
  QWidget* window = EnsureWindow();
  ContainerHelper containers(runtime_);
  std::string error;
  std::unique_ptr<ShownContribution> shown = containers.Show(c, window, &error);
  if (!shown) return f.Fail(error), false;
  window->layout()->addWidget(shown->frame());
  Json result = {{"as", as},
                 {"extension", FreshSerial()},
                 {"view_model", FreshSerial()}};
  if (shown->view()) result["view"] = FreshSerial();
  if (shown->widget()) result["widget"] = c.widget;
  result["frame"] = shown->frame()->objectName().toStdString();
  result["visible"] = shown->visible();
  Result(std::move(result));
  shown_.emplace_back(as, std::move(shown));
  return true;
}

bool ScenarioRunner::Player::Hide(StepFields& f) {
  const std::string as = f.Text("as");
  if (!f.Ready()) return f.ok();
  for (auto it = shown_.begin(); it != shown_.end(); ++it) {
    if (it->first != as) continue;
    it->second->Hide();
    shown_.erase(it);
    return true;
  }
  return f.Fail("nothing is shown as \"" + as + "\""), false;
}

// The host's side ------------------------------------------------------------

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMinInt32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxUint32 = std::numeric_limits<uint32_t>::max();

bool ScenarioRunner::Player::HostModel(StepFields& f) {
  const int model = static_cast<int>(f.Integer("model", kMinInt32, kMaxInt32));
  const bool remove = f.Flag("remove", false);
  if (!f.Ready()) return f.ok();
  if (remove) {
    host_->RemoveModel(model);
  } else {
    host_->Model(model);
  }
  return true;
}

bool ScenarioRunner::Player::HostAnswer(StepFields& f) {
  const int model = static_cast<int>(f.Integer("model", kMinInt32, kMaxInt32));
  const int call = static_cast<int>(f.Integer("call", kMinInt32, kMaxInt32));
  const Json* answer = f.Value("answer");
  const bool handled = f.Flag("handled", true);
  const bool clear = f.Flag("clear", false);
  if (clear && (answer || f.Has("handled")))
    f.Fail("\"clear\" takes no \"answer\" or \"handled\"");
  if (!f.Ready()) return f.ok();
  FakeModel& fake = host_->Model(model);
  if (clear) {
    fake.ClearCallAnswer(call);
  } else {
    fake.SetCallAnswer(call, answer ? ToVariant(*answer) : Variant(), handled);
  }
  return true;
}

bool ScenarioRunner::Player::HostEvent(StepFields& f) {
  const int model = static_cast<int>(f.Integer("model", kMinInt32, kMaxInt32));
  const auto event = static_cast<unsigned>(f.Integer("event", 0, kMaxUint32));
  const Json* payload = f.Value("payload");
  if (!f.Ready()) return f.ok();
  FakeModel& fake = host_->Model(model);
  if (payload) {
    fake.Fire(event, ToVariant(*payload));
  } else {
    fake.FireWithoutPayload(event);
  }
  return true;
}

bool ScenarioRunner::Player::Config(StepFields& f) {
  const std::string group = f.Text("group");
  const std::string id = f.Text("id");
  const Json* value = f.Value("value");
  const bool clear = f.Flag("clear", false);
  if (clear == (value != nullptr)) f.Fail("needs either \"value\" or \"clear\"");
  if (!f.Ready()) return f.ok();
  if (clear) {
    host_->ClearConfig(group, id);
  } else {
    host_->SetConfig(group, id, ToVariant(*value));
  }
  return true;
}

bool ScenarioRunner::Player::MeetingId(StepFields& f) {
  const Json* value = f.Value("value");
  if (!value) f.Fail("missing field \"value\"");
  const uint64_t id = value && !value->is_null() ? f.Unsigned("value") : 0;
  if (!f.Ready()) return f.ok();
  if (value->is_null()) {
    host::common_utils::ClearMeetingId();
  } else {
    host::common_utils::SetMeetingId(id);
  }
  return true;
}

bool ScenarioRunner::Player::MeetingItem(StepFields& f) {
  const Json* item = f.Object("value", /*required=*/true, /*null_ok=*/true);
  if (!f.Ready()) return f.ok();
  if (item->is_null()) {
    host::common_utils::ClearCurrentMeetingItem();
  } else {
    host::common_utils::SetCurrentMeetingItem(ToVariant(*item));
  }
  return true;
}

bool ScenarioRunner::Player::StoreReview(StepFields& f) {
  const bool under_review = f.Flag("value");
  if (!f.Ready()) return f.ok();
  host::common_utils::SetUnderReviewByStore(under_review);
  return true;
}

bool ScenarioRunner::Player::LogLevel(StepFields& f) {
  const int level = static_cast<int>(f.Integer("value", 0, 7));
  if (!f.Ready()) return f.ok();
  base::log::SetLogLevel(level);
  return true;
}

bool ScenarioRunner::Player::ServerTime(StepFields& f) {
  const uint64_t seconds = f.Unsigned("value");
  if (!f.Ready()) return f.ok();
  host::clock::SetServerTime(seconds);
  return true;
}

bool ScenarioRunner::Player::Advance(StepFields& f) {
  const uint64_t ms = f.Unsigned("ms");
  if (!f.Ready()) return f.ok();
  host::clock::Advance(ms);
  Result({{"now_ms", host::clock::NowMs()}});
  return true;
}

bool ScenarioRunner::Player::Pump(StepFields& f) {
  const bool downloads = f.Flag("downloads", false);
  if (!f.Ready()) return f.ok();
  size_t tasks = host::ui_thread::RunUntilIdle();
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  if (downloads) {
    // Downloads from the loopback server move with the sockets of this
    // thread; the loop turns until every one that is not held has ended.
    constexpr int kMaxTurns = 2000;
    constexpr int kTurnMs = 5;
    auto fetching = [] {
      return host::download::InFlightCount() - host::download::Pending().size();
    };
    for (int turn = 0; turn < kMaxTurns && (fetching() > 0 ||
                                            host::ui_thread::PendingTaskCount() > 0);
         ++turn) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, kTurnMs);
      tasks += host::ui_thread::RunUntilIdle();
    }
    if (fetching() > 0) {
      return f.Fail(std::to_string(fetching()) + " downloads still under way after " +
                    std::to_string(kMaxTurns) + " turns"),
             false;
    }
  }
  Result({{"tasks", tasks}});
  return true;
}

// The module's side ----------------------------------------------------------

bool ScenarioRunner::Player::ModelCall(StepFields& f) {
  const int model = static_cast<int>(f.Integer("model", kMinInt32, kMaxInt32));
  const int call = static_cast<int>(f.Integer("call", kMinInt32, kMaxInt32));
  const Json* in = f.Value("in");
  const bool with_result = f.Flag("with_result", true);
  if (!f.Ready()) return f.ok();
  if (!NeedRuntime(f)) return false;
  framework::IModelProvider* models = runtime_->GetModelProvider();
  if (!models) return f.Fail("the runtime has no model provider"), false;
  framework::ModelImpl* target = models->ModelOf(model);
  if (!target) return f.Fail("the module has no model " + std::to_string(model)), false;
  const Variant argument = in ? ToVariant(*in) : Variant();
  Variant out;
  const bool handled =
      target->Call(call, in ? &argument : nullptr, with_result ? &out : nullptr);
  Json result = {{"model", model}, {"call", call}, {"handled", handled}};
  if (with_result) result["result"] = ToJson(out);
  Result(std::move(result));
  return true;
}

// Widgets --------------------------------------------------------------------

bool ScenarioRunner::Player::Click(StepFields& f) {
  const std::string object = f.Text("object");
  if (object.empty()) f.Fail("field \"object\": expected an object name");
  if (!f.Ready()) return f.ok();
  if (!NeedWidgets(f)) return false;
  const QString name = QString::fromStdString(object);
  QPointer<QWidget> target;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    target = top->objectName() == name ? top : top->findChild<QWidget*>(name);
    if (target) break;
  }
  if (!target) return f.Fail("no widget named \"" + object + "\""), false;
  if (!target->isVisible()) return f.Fail("\"" + object + "\" is not visible"), false;
  if (!target->isEnabled()) return f.Fail("\"" + object + "\" is disabled"), false;
  const std::string class_name = target->metaObject()->className();
  const QPoint center = target->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, center, target->mapToGlobal(center),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  // The press may have taken the widget away.
  if (target) {
    QMouseEvent release(QEvent::MouseButtonRelease, center,
                        target->mapToGlobal(center), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
  }
  Result({{"object", object}, {"class", class_name}});
  return true;
}

bool ScenarioRunner::Player::FinishAnimations(StepFields& f) {
  if (!f.Ready()) return f.ok();
  int finished = window_ ? host::qtkit::FinishAnimations(window_.get()) : 0;
  for (auto& [as, shown] : shown_)
    finished += host::qtkit::FinishAnimations(shown->view_object());
  Result({{"finished", finished}});
  return true;
}

bool ScenarioRunner::Player::Screenshot(StepFields& f) {
  const std::string file = f.Text("file");
  const bool png = file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0;
  if (f.ok() && (!png || file.find('/') != std::string::npos))
    f.Fail("field \"file\": expected a file name ending in .png, without a directory");
  if (!f.Ready()) return f.ok();
  if (!NeedWidgets(f)) return false;
  QWidget* window = EnsureWindow();
  QCoreApplication::processEvents();
  const QString dir = QString::fromStdString(options_.shots_dir);
  if (!QDir().mkpath(dir))
    return f.Fail("cannot make the directory " + options_.shots_dir), false;
  const QPixmap shot = window->grab();
  const QString path = QDir(dir).filePath(QString::fromStdString(file));
  if (!shot.save(path, "PNG"))
    return f.Fail("cannot write " + path.toStdString()), false;
  Result({{"file", file}, {"width", shot.width()}, {"height", shot.height()}});
  return true;
}

// The server's side ----------------------------------------------------------

bool ScenarioRunner::Player::Push(StepFields& f) {
  const auto type = static_cast<int32_t>(f.Integer("type", kMinInt32, kMaxInt32));
  const Json* payload = f.Value("payload");
  const std::string text = f.Text("text", "");
  f.OneOf("payload", "text");
  if (!f.Ready()) return f.ok();
  const size_t delegates = host::push::DeliverPush(type, payload ? payload->dump() : text);
  Result({{"delegates", delegates}});
  return true;
}

bool ScenarioRunner::Player::BackendRoute(StepFields& f) {
  const std::string path = f.Text("path");
  const auto status = static_cast<int32_t>(f.Integer("status", 0, 999, 200));
  const Json* body = f.Value("body");
  const Json* material = f.Object("material", /*required=*/false);
  const Json* envelope = f.Object("envelope", /*required=*/false);
  const bool once = f.Flag("once", false);
  const int answers = (body ? 1 : 0) + (f.Has("material") ? 1 : 0) +
                      (f.Has("envelope") ? 1 : 0);
  if (answers > 1)
    f.Fail("takes at most one of \"body\", \"material\" and \"envelope\"");
  if (answers == 0 && !f.Has("status"))
    f.Fail("needs one of \"body\", \"material\", \"envelope\" or \"status\"");
  if (envelope) {
    const Json* code = nullptr;
    for (auto it = envelope->begin(); it != envelope->end(); ++it) {
      if (it.key() == "code") {
        code = &it.value();
      } else if (it.key() == "msg") {
        if (!it->is_string()) f.Fail("envelope \"msg\": expected a string");
      } else if (it.key() != "data") {
        f.Fail("envelope: unknown field \"" + it.key() + "\"");
      }
    }
    if (!code) {
      f.Fail("envelope: missing field \"code\"");
    } else if (!code->is_number_integer()) {
      f.Fail("envelope \"code\": expected an integer");
    }
  }
  if (material) {
    for (auto it = material->begin(); it != material->end(); ++it) {
      if (!it->is_object()) continue;
      const bool file = it->contains("file");
      const bool served = it->contains("served");
      bool fits = file != served;
      for (auto field = it->begin(); field != it->end() && fits; ++field)
        fits = (field.key() == "file" || field.key() == "served" ||
                field.key() == "format") && field->is_string();
      if (!fits) {
        f.Fail("material \"" + it.key() +
               "\": a picture is {\"file\": name} or {\"served\": name}, "
               "with an optional \"format\"");
      }
    }
  }
  if (!f.Ready()) return f.ok();
  FixtureBackend* backend = Backend(f);
  if (!backend) return false;
  BackendReply reply;
  if (material) {
    // A complete easter egg, with the keys the step gives replaced and
    // those it sets to null left out; a picture named by a file is
    // described from that file.
    Json data = MaterialData(MaterialFixture()).raw();
    for (auto it = material->begin(); it != material->end(); ++it) {
      if (it->is_null()) {
        data.erase(it.key());
      } else if (it->is_object()) {
        std::string description;
        std::string error;
        if (!PictureFromFile(*it, &description, &error))
          return f.Fail("material \"" + it.key() + "\": " + error), false;
        data[it.key()] = description;
      } else {
        data[it.key()] = it.value();
      }
    }
    reply = BackendReply::Envelope(0, "ok", base::json::JsonValue(data), status);
  } else if (envelope) {
    reply = BackendReply::Envelope(
        envelope->at("code").get<int64_t>(), envelope->value("msg", ""),
        base::json::JsonValue(envelope->value("data", Json())), status);
  } else if (body) {
    reply = BackendReply::Raw(status,
                              body->is_string() ? body->get<std::string>() : body->dump());
  } else {
    reply = BackendReply::TransportFailure(status);
  }
  if (once) {
    backend->QueueReply(path, std::move(reply));
  } else {
    backend->SetRoute(path, std::move(reply));
  }
  return true;
}

bool ScenarioRunner::Player::BackendHold(StepFields& f) {
  const bool hold = f.Flag("value");
  if (!f.Ready()) return f.ok();
  FixtureBackend* backend = Backend(f);
  if (!backend) return false;
  backend->SetHoldReplies(hold);
  return true;
}

bool ScenarioRunner::Player::BackendDelay(StepFields& f) {
  const uint64_t ms = f.Unsigned("ms");
  if (!f.Ready()) return f.ok();
  FixtureBackend* backend = Backend(f);
  if (!backend) return false;
  backend->SetReplyDelayMs(ms);
  return true;
}

bool ScenarioRunner::Player::BackendRefuse(StepFields& f) {
  const uint64_t count = f.Unsigned("count", 1);
  if (!f.Ready()) return f.ok();
  FixtureBackend* backend = Backend(f);
  if (!backend) return false;
  backend->RefuseNextRuns(count);
  return true;
}

bool ScenarioRunner::Player::BackendRelease(StepFields& f) {
  const bool some = f.Has("count");
  const uint64_t count = f.Unsigned("count", 0);
  const Json* requests = f.Value("requests");
  std::vector<uint64_t> seqs;
  if (requests) {
    if (some) f.Fail("takes \"count\" or \"requests\", not both");
    if (!requests->is_array() || requests->empty())
      f.Fail("field \"requests\": expected a non-empty array of request numbers");
    for (const Json& seq : requests->is_array() ? *requests : Json::array()) {
      if (seq.is_number_unsigned() && seq.get<uint64_t>() >= 1) {
        seqs.push_back(seq.get<uint64_t>());
      } else {
        f.Fail("field \"requests\": " + seq.dump() + " is not a request number");
      }
    }
  }
  if (!f.Ready()) return f.ok();
  FixtureBackend* backend = Backend(f);
  if (!backend) return false;
  size_t released = 0;
  if (requests) {
    // Each must wait before any goes, so that a step that fails sends none.
    const std::vector<uint64_t> held = backend->HeldRequestIds();
    std::vector<uint64_t> ids;
    for (uint64_t seq : seqs) {
      if (seq > request_ids_.size())
        return f.Fail("no request " + std::to_string(seq) + " was made"), false;
      const uint64_t id = request_ids_[seq - 1];
      if (std::find(held.begin(), held.end(), id) == held.end() ||
          std::find(ids.begin(), ids.end(), id) != ids.end()) {
        return f.Fail("no answer to request " + std::to_string(seq) + " is held"),
               false;
      }
      ids.push_back(id);
    }
    for (uint64_t id : ids) released += backend->Release(id) ? 1 : 0;
  } else if (some) {
    const std::vector<uint64_t> held = backend->HeldRequestIds();
    if (held.size() < count) {
      f.Fail(std::to_string(count) + " answers to release, " +
             std::to_string(held.size()) + " held");
      return false;
    }
    for (size_t i = 0; i < count; ++i) released += backend->Release(held[i]) ? 1 : 0;
  } else {
    released = backend->ReleaseAll();
  }
  Result({{"released", released}, {"held", backend->HeldCount()}});
  return true;
}

// Host services --------------------------------------------------------------

bool ScenarioRunner::Player::DownloadMode(StepFields& f) {
  const bool manual = f.Flag("manual");
  if (!f.Ready()) return f.ok();
  host::download::SetManualMode(manual);
  manual_downloads_ = manual;
  return true;
}

bool ScenarioRunner::Player::DownloadComplete(StepFields& f) {
  const Json* downloads = f.Value("downloads");
  const auto code = static_cast<int32_t>(f.Integer("code", kMinInt32, kMaxInt32, 0));
  std::vector<uint64_t> seqs;
  if (downloads) {
    if (!downloads->is_array() || downloads->empty())
      f.Fail("field \"downloads\": expected a non-empty array of download numbers");
    for (const Json& seq : downloads->is_array() ? *downloads : Json::array()) {
      if (seq.is_number_unsigned() && seq.get<uint64_t>() >= 1) {
        seqs.push_back(seq.get<uint64_t>());
      } else {
        f.Fail("field \"downloads\": " + seq.dump() + " is not a download number");
      }
    }
  }
  if (!f.Ready()) return f.ok();
  size_t completed = 0;
  if (downloads) {
    // Every one must be held before any completes, so that a step that
    // fails completes none.
    std::vector<int64_t> held;
    for (const auto& record : host::download::Pending()) held.push_back(record.id);
    std::vector<int64_t> ids;
    for (uint64_t seq : seqs) {
      if (seq > download_ids_.size())
        return f.Fail("no download " + std::to_string(seq) + " was started"), false;
      const int64_t id = download_ids_[seq - 1];
      if (std::find(held.begin(), held.end(), id) == held.end() ||
          std::find(ids.begin(), ids.end(), id) != ids.end()) {
        return f.Fail("download " + std::to_string(seq) + " is not held"), false;
      }
      ids.push_back(id);
    }
    for (int64_t id : ids) completed += host::download::Complete(id, code) ? 1 : 0;
  } else {
    completed = host::download::CompleteAll(code);
  }
  Result({{"completed", completed}});
  return true;
}

bool ScenarioRunner::Player::ListAdvertisements(StepFields& f) {
  if (!f.Ready()) return f.ok();
  const char* dir_text = GetAdvertisementPath();
  const QString dir = QString::fromUtf8(dir_text ? dir_text : "");
  Json files = Json::array();
  std::vector<QString> names;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) names.push_back(QDir(dir).relativeFilePath(it.next()));
  std::sort(names.begin(), names.end());
  for (const QString& name : names) {
    QFile file(QDir(dir).filePath(name));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    files.push_back({{"name", name.toStdString()},
                     {"size", bytes.size()},
                     {"md5", util::crypto::Md5(bytes.constData(),
                                               static_cast<size_t>(bytes.size()))}});
  }
  Result({{"dir", dir.toStdString()}, {"files", std::move(files)}});
  return true;
}

namespace {

// A name inside one of the runner's directories: relative, no "..".
bool IsInsideName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool ScenarioRunner::Player::Package(StepFields& f) {
  const std::string res_id = f.Text("res_id");
  const std::string dir = f.Text("dir");
  const std::string version = f.Text("version", host::dynres::kDefaultVersion);
  const Json* files = f.Object("files", /*required=*/false);
  if (f.ok() && !IsInsideName(dir))
    f.Fail("field \"dir\": expected a relative name without \"..\"");
  if (files) {
    for (auto it = files->begin(); it != files->end(); ++it) {
      if (!IsInsideName(it.key()))
        f.Fail("files: \"" + it.key() + "\" is not a relative name without \"..\"");
      const bool copy = it->is_object() && it->size() == 1 && it->contains("copy") &&
                        it->at("copy").is_string();
      const bool json = it->is_object() && it->size() == 1 && it->contains("json");
      if (!it->is_string() && !copy && !json) {
        f.Fail("files \"" + it.key() +
               "\": expected a text, {\"copy\": name} or {\"json\": value}");
      }
    }
  }
  if (!f.Ready()) return f.ok();
  if (!packages_dir_ || !packages_dir_->isValid())
    return f.Fail("no directory for packages"), false;
  const QDir root(packages_dir_->path());
  const QString path = root.filePath(QString::fromStdString(dir));
  if (!QDir().mkpath(path)) return f.Fail("cannot make " + dir), false;
  Json written = Json::array();
  const Json none = Json::object();
  const Json& listed = files ? *files : none;
  for (auto it = listed.begin(); it != listed.end(); ++it) {
    QByteArray bytes;
    if (it->is_object() && it->contains("json")) {
      bytes = QByteArray::fromStdString(it->at("json").dump());
    } else if (it->is_object()) {
      const std::string source = it->at("copy").get<std::string>();
      QFile in(QString::fromStdString(ScenarioFile(source)));
      if (!in.open(QIODevice::ReadOnly)) return f.Fail("cannot read " + source), false;
      bytes = in.readAll();
    } else {
      bytes = QByteArray::fromStdString(it->get<std::string>());
    }
    const QString target = QDir(path).filePath(QString::fromStdString(it.key()));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(bytes) != bytes.size()) {
      return f.Fail("cannot write " + it.key()), false;
    }
    written.push_back(it.key());
  }
  if (!host::dynres::PreparePackage(res_id, path.toStdString(), version))
    return f.Fail("the package of " + res_id + " cannot be prepared"), false;
  Result({{"res_id", res_id}, {"path", path.toStdString()}, {"files", std::move(written)}});
  return true;
}

bool ScenarioRunner::Player::PackageAnswer(StepFields& f) {
  const std::string res_id = f.Text("res_id");
  const bool remove = f.Flag("remove", false);
  const auto code = static_cast<int32_t>(
      remove ? f.Integer("code", kMinInt32, kMaxInt32, 0)
             : f.Integer("code", kMinInt32, kMaxInt32));
  const bool has_dir = f.Has("dir");
  const std::string dir = f.Text("dir", "");
  const std::string version = f.Text("version", host::dynres::kDefaultVersion);
  if (remove && (f.Has("code") || has_dir || f.Has("version"))) {
    f.Fail("\"remove\" takes no \"code\", \"dir\" or \"version\"");
  } else if (f.ok() && has_dir && !dir.empty() && !IsInsideName(dir)) {
    f.Fail("field \"dir\": expected a relative name without \"..\", or \"\"");
  }
  if (!f.Ready()) return f.ok();
  if (remove) {
    host::dynres::RemovePackage(res_id);
    return true;
  }
  if (!packages_dir_ || !packages_dir_->isValid())
    return f.Fail("no directory for packages"), false;
  // The directory is given as it is, whether or not it exists.
  const std::string path =
      dir.empty() ? std::string()
                  : QDir(packages_dir_->path()).filePath(QString::fromStdString(dir)).toStdString();
  host::dynres::SetPackage(res_id, path, code, version);
  return true;
}

bool ScenarioRunner::Player::Configure(StepFields& f) {
  const int model = static_cast<int>(f.Integer("model", kMinInt32, kMaxInt32));
  const Json* id = f.Value("id");
  const Json* configure = f.Value("configure");
  const Json* version = f.Value("version");
  const auto state = static_cast<uint32_t>(
      f.Integer("state", 0, kMaxUint32, zorvansdk::kConfigureValueStateUpdated));
  if (!id) f.Fail("missing field \"id\"");
  if (!configure) f.Fail("missing field \"configure\"");
  for (const auto& [name, value] : {std::pair<const char*, const Json*>{"id", id},
                                    {"version", version}}) {
    if (value && !value->is_string() && !value->is_null())
      f.Fail(std::string("field \"") + name + "\": expected a string or null");
  }
  if (!f.Ready()) return f.ok();
  if (!NeedRuntime(f)) return false;
  framework::IModelProvider* models = runtime_->GetModelProvider();
  if (!models) return f.Fail("the runtime has no model provider"), false;
  framework::ModelImpl* target = models->ModelOf(model);
  if (!target) return f.Fail("the module has no model " + std::to_string(model)), false;
  // The receiver is the model itself, and the host holds it by its model
  // interface only: nothing hands the host the receiver interface, so it is
  // reached from the model (both are the module's object).
  auto* receiver = dynamic_cast<zorvansdk::IConfigureValueDelegate*>(target);
  if (!receiver)
    return f.Fail("model " + std::to_string(model) + " takes no configuration values"), false;
  // Null fields reach the receiver as null texts.
  const std::string id_text = id->is_string() ? id->get<std::string>() : "";
  const std::string configure_text =
      configure->is_null() ? "" : configure->is_string() ? configure->get<std::string>()
                                                         : configure->dump();
  const std::string version_text =
      version && version->is_string() ? version->get<std::string>() : "";
  auto value_state = static_cast<zorvansdk::ConfigureValueState>(state);
  receiver->OnConfigureChange(id->is_null() ? nullptr : id_text.c_str(),
                              configure->is_null() ? nullptr : configure_text.c_str(),
                              version && version->is_string() ? version_text.c_str() : nullptr,
                              value_state);
  Result({{"model", model}, {"state", static_cast<uint32_t>(value_state)}});
  return true;
}

// Checks ---------------------------------------------------------------------

bool ScenarioRunner::Player::Expect(StepFields& f) {
  const std::string kind = f.Text("entry");
  const Json* match = f.Object("match", /*required=*/false);
  const bool exact = f.Has("count");
  const auto count = static_cast<size_t>(f.Unsigned("count", 0));
  const std::string since = f.Text("since", "step");
  if (since != "step" && since != "start")
    f.Fail("field \"since\": expected \"step\" or \"start\"");
  if (!f.Ready()) return f.ok();
  const std::vector<Json> entries = trace_->Entries();
  size_t found = 0;
  for (size_t i = since == "step" ? mark_ : 0; i < entries.size(); ++i) {
    const Json& entry = entries[i];
    if (!entry.is_object() || entry.value("kind", "") != kind) continue;
    bool matches = true;
    if (match) {
      for (auto it = match->begin(); it != match->end() && matches; ++it) {
        auto field = entry.find(it.key());
        matches = field != entry.end() && *field == it.value();
      }
    }
    if (matches) ++found;
  }
  Result({{"found", found}});
  if (exact ? found != count : found == 0) {
    std::ostringstream why;
    why << "expected " << (exact ? std::to_string(count) : "at least one") << " \""
        << kind << "\" entr" << (exact && count == 1 ? "y" : "ies");
    if (match) why << " matching " << match->dump();
    why << (since == "step" ? " since the previous step" : " in the trace")
        << ", found " << found;
    f.Fail(why.str());
    return false;
  }
  return true;
}

// Scenario -------------------------------------------------------------------

bool Scenario::Parse(const std::string& text, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    return fail(std::string("not JSON: ") + e.what());
  }
  if (!root.is_object()) return fail("a scenario is a JSON object");
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    if (key != "format" && key != "version" && key != "module" &&
        key != "description" && key != "steps") {
      return fail("unknown top-level field \"" + key + "\"");
    }
  }
  if (root.value("format", Json()) != kFormat)
    return fail(std::string("\"format\" must be \"") + kFormat + "\"");
  const Json version = root.value("version", Json());
  if (!version.is_number_integer())
    return fail("\"version\" must be an integer");
  if (version != kVersion) {
    return fail("version " + version.dump() + " is not supported (this runner plays " +
                std::to_string(kVersion) + ")");
  }
  const Json module = root.value("module", Json(module_));
  if (!module.is_string() || module.get<std::string>().empty())
    return fail("\"module\" must be a module name");
  if (root.contains("description") && !root["description"].is_string())
    return fail("\"description\" must be a string");
  const Json steps = root.value("steps", Json());
  if (!steps.is_array()) return fail("\"steps\" must be an array");

  std::vector<Json> checked;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Json& step = steps[i];
    const std::string at = "step " + std::to_string(i + 1);
    if (!step.is_object()) return fail(at + ": a step is a JSON object");
    const Json kind = step.value("do", Json());
    if (!kind.is_string()) return fail(at + ": missing \"do\"");
    const std::string name = kind.get<std::string>();
    if (!ScenarioRunner::Player::FindKind(name))
      return fail(at + ": unknown step \"" + name + "\"");
    if (step.contains("kind") || step.contains("name"))
      return fail(at + " (\"" + name + "\"): \"kind\" and \"name\" are reserved");
    std::string why;
    if (!ScenarioRunner::Player::Check(step, &why))
      return fail(at + " (\"" + name + "\"): " + why);
    checked.push_back(step);
  }
  module_ = module.get<std::string>();
  steps_ = std::move(checked);
  return true;
}

bool Scenario::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (Parse(text.str(), error)) {
    base_dir_ = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return true;
  }
  if (error) *error = path + ": " + *error;
  return false;
}

std::vector<std::string> Scenario::StepKinds() {
  std::vector<std::string> names;
  for (const auto& kind : ScenarioRunner::Player::Kinds()) names.push_back(kind.name);
  return names;
}

// ScenarioRunner -------------------------------------------------------------

ScenarioRunner::ScenarioRunner(TraceRecorder* trace, FakeHost* host,
                               ScenarioOptions options)
    : player_(std::make_unique<Player>(trace, host, std::move(options))) {}

ScenarioRunner::~ScenarioRunner() = default;

bool ScenarioRunner::Play(const Scenario& scenario) {
  error_.clear();
  return player_->Play(scenario, &error_);
}

void ScenarioRunner::Finish() { player_->Finish(); }

framework::module::IModuleRuntime* ScenarioRunner::runtime() const {
  return player_->runtime();
}

std::string ScenarioRunner::advertisement_dir() const {
  return player_->advertisement_dir();
}

std::string ScenarioRunner::packages_dir() const { return player_->packages_dir(); }

ShownContribution* ScenarioRunner::shown(const std::string& name) const {
  return player_->shown(name);
}

QWidget* ScenarioRunner::window() const { return player_->window(); }

}  // namespace testing
}  // namespace host
