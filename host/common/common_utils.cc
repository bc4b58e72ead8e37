/*
 * Holds the meeting id, the current meeting item, the store-review flag and the advertisement
 * directories in one mutex-guarded process state. The host controls set these values and the
 * zorvan_common queries and GetAdvertisementPath read them. The meeting id is optional, so
 * GetMeetingId answers false outside a meeting, and the item defaults to an empty map.
 * Advertisement paths only accumulate, so every C string already returned stays valid.
 */
#include <QCoreApplication>
#include <QDir>

#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "advertisement_path.h"
#include "host/common/common_utils_control.h"
#include "zorvan_common/utils/ability_switch.h"
#include "zorvan_common/utils/meeting_utils.h"

namespace host {
namespace common_utils {
namespace {

struct State {
  std::mutex mutex;
  std::optional<uint64_t> meeting_id;
  base::variant::Variant meeting_item = base::variant::Variant::EmptyMap();
  bool under_review = false;
  // Every text handed out stays alive, so an old pointer never dangles.
  std::list<std::string> advertisement_paths;
};

State& GetState() {
  static State* state = new State();
  return *state;
}

}  // namespace

void SetMeetingId(uint64_t meeting_id) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().meeting_id = meeting_id;
}

void ClearMeetingId() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().meeting_id.reset();
}

void SetCurrentMeetingItem(base::variant::Variant item) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().meeting_item = std::move(item);
}

void ClearCurrentMeetingItem() {
  SetCurrentMeetingItem(base::variant::Variant::EmptyMap());
}

void SetUnderReviewByStore(bool under_review) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().under_review = under_review;
}

std::string DefaultAdvertisementPath() {
  // Example: with "/tmp" as the temp directory and process id 42, this gives
  // "/tmp/zorvan-advertisements-42".
  return QDir::tempPath().toStdString() + "/zorvan-advertisements-" +
         std::to_string(QCoreApplication::applicationPid());
}

void SetAdvertisementPath(const std::string& dir) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto& paths = GetState().advertisement_paths;
  // A directory is appended only when it differs from the latest one: setting "/a", "/a", "/b"
  // keeps two entries, and "/a" again adds a third.
  if (paths.empty() || paths.back() != dir) paths.push_back(dir);
}

void ResetAdvertisementPath() {
  SetAdvertisementPath(DefaultAdvertisementPath());
}

void Reset() {
  // Each setter takes the lock on its own, so Reset must not be called while the mutex is held.
  ClearMeetingId();
  ClearCurrentMeetingItem();
  SetUnderReviewByStore(false);
  ResetAdvertisementPath();
}

}  // namespace common_utils
}  // namespace host

namespace zorvan_common {
namespace utils {

bool GetMeetingId(uint64_t& meeting_id) {
  auto& state = host::common_utils::GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.meeting_id) return false;
  meeting_id = *state.meeting_id;
  return true;
}

base::variant::Variant GetCurrentMeetingItem() {
  auto& state = host::common_utils::GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.meeting_item;
}

namespace abilityswitch {

bool IsUnderReviewByStore() {
  auto& state = host::common_utils::GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.under_review;
}

}  // namespace abilityswitch
}  // namespace utils
}  // namespace zorvan_common

const char* GetAdvertisementPath() {
  auto& state = host::common_utils::GetState();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The first call finds the list empty and installs the default after releasing the lock,
    // because ResetAdvertisementPath takes the same mutex itself.
    if (!state.advertisement_paths.empty()) {
      return state.advertisement_paths.back().c_str();
    }
  }
  host::common_utils::ResetAdvertisementPath();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Another thread may append between the two locks; either way the list is non-empty here and the
  // latest entry is returned.
  return state.advertisement_paths.back().c_str();
}
