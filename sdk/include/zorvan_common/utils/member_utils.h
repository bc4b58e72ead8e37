// Queries of the host's member model.
#ifndef ZORVAN_COMMON_UTILS_MEMBER_UTILS_H_
#define ZORVAN_COMMON_UTILS_MEMBER_UTILS_H_

#include "base/variant/variant.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_service.h"
#include "zorvansdk/in_meeting_user.h"

namespace zorvan_common {
namespace utils {
namespace member {

// The id under which GetAppModuleModel looks up the host's member model.
inline constexpr int kHostMemberModelId = 508;
// Call ids that are passed to the member model's Call.
inline constexpr int kCallGetUserIndexList = 2;
inline constexpr int kCallGetUserCount = 3;

namespace internal {
// Source type 0 sends no arguments at all.
inline bool CallMemberModel(int call_id,
                            zorvansdk::InMeetingUserInvisible source_type,
                            base::variant::Variant* result) {
  framework::ModelImpl* model =
      framework::module::GetAppModuleModel(kHostMemberModelId);
  // With no member model, `result` is left exactly as the caller prepared it.
  if (!model) return false;
  // Any nonzero source type is sent as an int under "source_type".
  if (source_type == 0) return model->Call(call_id, nullptr, result);
  base::variant::Variant args;
  args.Set("source_type", static_cast<int>(source_type));
  return model->Call(call_id, &args, result);
}
}  // namespace internal

inline int GetUserCount(
    zorvansdk::InMeetingUserInvisible source_type = zorvansdk::kInMeetingUserAll) {
  base::variant::Variant result;
  // The call's success is not checked, so the count is whatever AsInt32 reads from `result`
  // afterwards.
  internal::CallMemberModel(kCallGetUserCount, source_type, &result);
  return result.AsInt32();
}

inline base::variant::Variant GetUserIndexList(
    zorvansdk::InMeetingUserInvisible source_type = zorvansdk::kInMeetingUserAll) {
  // Starts as an empty array, so a missing member model still gives the caller an array.
  base::variant::Variant result = base::variant::Variant::EmptyArray();
  internal::CallMemberModel(kCallGetUserIndexList, source_type, &result);
  return result;
}

}  // namespace member
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_MEMBER_UTILS_H_
