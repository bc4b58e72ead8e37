/*
 * A test fixture that puts the host into a known state. Construction resets the host, routes log
 * records into a mutex-guarded list and installs the default module manifest; destruction
 * unregisters every model it made and resets again. Model creates models on demand and owns them
 * in models_, while the host registry holds only raw pointers, so a model must be unregistered
 * before it is destroyed. The configuration and member models receive their call handlers on the
 * first SetConfig or SetMembers. Those handlers read config_ and members_ at call time, so later
 * changes are seen without registering again.
 */
#include "host/testing/fake_host.h"

#include "host/framework/manifest_control.h"
#include "host/framework/model_registry.h"
#include "host/testing/host_reset.h"

namespace host {
namespace testing {

const char kModuleQtResourcePath[] = ADV_QT_RESOURCE_PATH;

FakeHost::FakeHost() {
  ResetHost();
  // The lock guards logs_ against records that arrive while Logs, HasLog or CountLogs are reading
  // it.
  base::log::SetLogSink([this](base::log::LogRecord&& record) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    logs_.push_back(std::move(record));
  });
  SetModuleManifest(DefaultManifest());
}

std::shared_ptr<framework::module::ModuleManifest> FakeHost::DefaultManifest() {
  auto manifest = std::make_shared<framework::module::ModuleManifest>();
  manifest->name = "advertisements";
  // The module's resource file beside its library; its paths live at the
  // root, such as ":/images/ic_close".
  manifest->qt_resource_path = kModuleQtResourcePath;
  manifest->klui_config.Set("module", "advertisements");
  return manifest;
}

void FakeHost::SetModuleManifest(
    std::shared_ptr<framework::module::ModuleManifest> manifest) {
  host::SetModuleManifest("advertisements", std::move(manifest));
}

FakeHost::~FakeHost() {
  // Unregistering before the owning pointers go leaves the registry with no pointer to a destroyed
  // model.
  for (auto& [id, model] : models_) host::UnregisterHostModel(id);
  models_.clear();
  ResetHost();
}

FakeModel& FakeHost::Model(int model_id) {
  auto it = models_.find(model_id);
  if (it != models_.end()) return *it->second;
  // The reference is taken before the unique_ptr moves into the map; the object itself does not
  // move, so ref stays valid for registration.
  auto model = std::make_unique<FakeModel>(model_id);
  FakeModel& ref = *model;
  models_[model_id] = std::move(model);
  host::RegisterHostModel(model_id, &ref);
  return ref;
}

void FakeHost::RemoveModel(int model_id) {
  host::UnregisterHostModel(model_id);
  models_.erase(model_id);
  // Clearing the flag lets a later SetConfig or SetMembers create the model again and reinstall
  // its handlers.
  if (model_id == kConfigModelId) config_model_ready_ = false;
  if (model_id == kMemberModelId) member_model_ready_ = false;
}

void FakeHost::EnsureConfigModel() {
  // A model a scenario made first (to subscribe to it) answers too.
  if (config_model_ready_) return;
  config_model_ready_ = true;
  // Looks up the (group_id, id) pair. A missing argument or an unknown pair answers false and
  // leaves out untouched. A known pair answers true even when out is null.
  Model(kConfigModelId).SetCallHandler(1, [this](const Variant* in, Variant* out) {
    if (!in) return false;
    auto it = config_.find({in->GetString("group_id"), in->GetString("id")});
    if (it == config_.end()) return false;
    if (out) *out = it->second;
    return true;
  });
}

void FakeHost::SetConfig(const std::string& group_id, const std::string& id,
                         Variant value) {
  EnsureConfigModel();
  config_[{group_id, id}] = std::move(value);
}

// Does not create the configuration model, so clearing before any SetConfig registers nothing.
void FakeHost::ClearConfig(const std::string& group_id, const std::string& id) {
  config_.erase({group_id, id});
}

void FakeHost::EnsureMemberModel() {
  if (member_model_ready_) return;
  member_model_ready_ = true;
  FakeModel& model = Model(kMemberModelId);
  // Answers the indices 0 to n-1: with three members, [0, 1, 2].
  model.SetCallHandler(2, [this](const Variant*, Variant* out) {
    if (!out) return false;
    Variant list = Variant::EmptyArray();
    for (size_t i = 0; i < members_.size(); ++i) list.Append(static_cast<int>(i));
    *out = std::move(list);
    return true;
  });
  model.SetCallHandler(3, [this](const Variant*, Variant* out) {
    if (out) *out = static_cast<int>(members_.size());
    return out != nullptr;
  });
  // The index must be an integer within the list: with two members, 2 and -1 both answer false.
  model.SetCallHandler(4, [this](const Variant* in, Variant* out) {
    if (!in || !in->IsInteger() || !out) return false;
    const int64_t index = in->AsInteger();
    if (index < 0 || index >= static_cast<int64_t>(members_.size())) return false;
    *out = members_[static_cast<size_t>(index)];
    return true;
  });
}

void FakeHost::SetMembers(std::vector<Variant> records) {
  EnsureMemberModel();
  members_ = std::move(records);
}

void FakeHost::SetLogLevel(int level) { base::log::SetLogLevel(level); }

std::vector<base::log::LogRecord> FakeHost::Logs() const {
  std::lock_guard<std::mutex> lock(log_mutex_);
  return logs_;
}

bool FakeHost::HasLog(const std::string& text_part) const {
  return CountLogs(text_part) > 0;
}

bool FakeHost::HasLog(int level, const std::string& text_part) const {
  std::lock_guard<std::mutex> lock(log_mutex_);
  for (const auto& r : logs_) {
    if (r.level == level && r.text.find(text_part) != std::string::npos)
      return true;
  }
  return false;
}

size_t FakeHost::CountLogs(const std::string& text_part) const {
  std::lock_guard<std::mutex> lock(log_mutex_);
  size_t n = 0;
  // The bool match adds 1 or 0 per record.
  for (const auto& r : logs_) n += r.text.find(text_part) != std::string::npos;
  return n;
}

void FakeHost::ClearLogs() {
  std::lock_guard<std::mutex> lock(log_mutex_);
  logs_.clear();
}

std::vector<base::analytics::RecordedEvent> FakeHost::Analytics() const {
  // The events come from the process-wide recorder rather than from this fixture, and each call
  // returns a fresh copy.
  return base::analytics::RecordedEvents();
}

std::vector<base::analytics::RecordedEvent> FakeHost::AnalyticsNamed(
    const std::string& name) const {
  std::vector<base::analytics::RecordedEvent> out;
  for (auto& e : base::analytics::RecordedEvents()) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

}  // namespace testing
}  // namespace host
