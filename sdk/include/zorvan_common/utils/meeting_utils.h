// Queries of the meeting the client is in.
#ifndef ZORVAN_COMMON_UTILS_MEETING_UTILS_H_
#define ZORVAN_COMMON_UTILS_MEETING_UTILS_H_

#include <cstdint>

#include "base/variant/variant.h"

namespace zorvan_common {
namespace utils {

// True with the current meeting's id; false, leaving `meeting_id` as it
// was, outside a meeting.
bool GetMeetingId(uint64_t& meeting_id);

// The current meeting as a map ("meeting_id" unsigned 64-bit, "creator_uid"
// string, and whatever else the host keeps); an empty map outside a meeting.
base::variant::Variant GetCurrentMeetingItem();

}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_MEETING_UTILS_H_
