// The test fixture of the stand-in host: host models by id, the
// configuration and member models, and the log and analytics recorders.
// One per test: it starts from the host as a fresh process has it, and its
// destructor puts the host back so (host_reset.h).
#ifndef HOST_TESTING_FAKE_HOST_H_
#define HOST_TESTING_FAKE_HOST_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "framework/module/module_manifest.h"
#include "host/base/analytics_recorder.h"
#include "host/base/log_control.h"
#include "host/testing/fake_model.h"

namespace host {
namespace testing {

inline constexpr int kConfigModelId = 539;
inline constexpr int kMemberModelId = 508;
inline constexpr int kMeetingModelId = 514;
// The module's Qt resource file (rcc -binary) in the build, which the default
// manifest names.
extern const char kModuleQtResourcePath[];

class FakeHost {
 public:
  using Variant = base::variant::Variant;

  FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;
  ~FakeHost();

  // The manifest the host answers for "advertisements"; the constructor
  // installs a default one, which names kModuleQtResourcePath. Null: the
  // host has none.
  void SetModuleManifest(
      std::shared_ptr<framework::module::ModuleManifest> manifest);
  static std::shared_ptr<framework::module::ModuleManifest> DefaultManifest();

  // The host model with that id, created and registered on first use.
  FakeModel& Model(int model_id);
  bool HasModel(int model_id) const { return models_.count(model_id) > 0; }
  void RemoveModel(int model_id);

  // Configuration model 539, Call 1 with {"group_id", "id"}.
  void SetConfig(const std::string& group_id, const std::string& id,
                 Variant value);
  void ClearConfig(const std::string& group_id, const std::string& id);

  // Member model 508: Call 2 answers the index list, Call 3 the count and
  // Call 4 the record of the user whose index it is given.
  void SetMembers(std::vector<Variant> records);

  // Log lines that reached the host sink, at or under the host level.
  void SetLogLevel(int level);
  std::vector<base::log::LogRecord> Logs() const;
  bool HasLog(const std::string& text_part) const;
  bool HasLog(int level, const std::string& text_part) const;
  size_t CountLogs(const std::string& text_part) const;
  void ClearLogs();

  std::vector<base::analytics::RecordedEvent> Analytics() const;
  std::vector<base::analytics::RecordedEvent> AnalyticsNamed(
      const std::string& name) const;

 private:
  void EnsureConfigModel();
  void EnsureMemberModel();

  std::map<int, std::unique_ptr<FakeModel>> models_;
  std::map<std::pair<std::string, std::string>, Variant> config_;
  std::vector<Variant> members_;
  // Whether the configuration and member models have their answers.
  bool config_model_ready_ = false;
  bool member_model_ready_ = false;

  mutable std::mutex log_mutex_;
  std::vector<base::log::LogRecord> logs_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_FAKE_HOST_H_
