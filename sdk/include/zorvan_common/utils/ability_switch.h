// Client-wide ability switches.
#ifndef ZORVAN_COMMON_UTILS_ABILITY_SWITCH_H_
#define ZORVAN_COMMON_UTILS_ABILITY_SWITCH_H_

namespace zorvan_common {
namespace utils {
namespace abilityswitch {

// True while this build of the client is under review by an app store.
bool IsUnderReviewByStore();

}  // namespace abilityswitch
}  // namespace utils
}  // namespace zorvan_common

#endif  // ZORVAN_COMMON_UTILS_ABILITY_SWITCH_H_
