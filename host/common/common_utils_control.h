// Stand-in host controls over the meeting state queries, the store-review
// switch and the advertisement directory, for tests and the demo. UI thread
// only. A fresh process is outside any meeting, not under review, and keeps
// advertisements in a directory of its own under the system temp directory.
#ifndef HOST_COMMON_COMMON_UTILS_CONTROL_H_
#define HOST_COMMON_COMMON_UTILS_CONTROL_H_

#include <cstdint>
#include <string>

#include "base/variant/variant.h"

namespace host {
namespace common_utils {

// zorvan_common::utils::GetMeetingId answers true with `meeting_id`.
void SetMeetingId(uint64_t meeting_id);
// GetMeetingId answers false again.
void ClearMeetingId();

// zorvan_common::utils::GetCurrentMeetingItem answers `item` (a map).
void SetCurrentMeetingItem(base::variant::Variant item);
// GetCurrentMeetingItem answers an empty map again.
void ClearCurrentMeetingItem();

void SetUnderReviewByStore(bool under_review);

// GetAdvertisementPath answers `dir`; text handed out before stays valid.
void SetAdvertisementPath(const std::string& dir);
// Back to the default, "<temp>/zorvan-advertisements-<process id>".
void ResetAdvertisementPath();
std::string DefaultAdvertisementPath();

// All of the above back to a fresh process's state.
void Reset();

}  // namespace common_utils
}  // namespace host

#endif  // HOST_COMMON_COMMON_UTILS_CONTROL_H_
