// Stand-in host controls over the dynamic resource service, for tests and
// the demo. UI thread only.
//
// A package is a real directory that the test or the demo prepares; the
// service fetches nothing. Every taken UpdateDynamicRes is answered on a
// later turn (host/common/ui_thread.h) with the package as it was set when
// the update was asked for.
#ifndef HOST_COMMON_DYNAMIC_RES_CONTROL_H_
#define HOST_COMMON_DYNAMIC_RES_CONTROL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/base/observer_list.h"

namespace zorvansdk {
class IDynamicResDelegate;
}  // namespace zorvansdk

namespace host {
namespace dynres {

// Update codes of the stand-in service.
inline constexpr int32_t kDynResOk = 0;
// No package was set for the id: the answer carries an empty path and
// version.
inline constexpr int32_t kDynResUnknownPackage = 1;

inline constexpr char kDefaultVersion[] = "1";

// Creates `dir` when missing and makes it the package of `res_id`, answered
// with kDynResOk. False, and nothing set, when the directory cannot be made.
bool PreparePackage(const std::string& res_id, const std::string& dir,
                    const std::string& version = kDefaultVersion);
// The answer to every later update of `res_id`, as given: the directory is
// not looked at.
void SetPackage(const std::string& res_id, const std::string& dir,
                int32_t code, const std::string& version = kDefaultVersion);
void RemovePackage(const std::string& res_id);

// Tells the delegates of `res_id`, on a later turn, the package as it is set
// now, though the module asked for no update: the service's own news of a
// package. False when it cannot be posted.
bool PushUpdate(const std::string& res_id);

// The id of every taken UpdateDynamicRes, in order.
std::vector<std::string> UpdateRequests();
void ClearUpdateRequests();
// Taken updates not yet answered.
size_t PendingUpdateCount();

size_t DelegateCount(const std::string& res_id);
bool IsRegistered(const std::string& res_id,
                  const zorvansdk::IDynamicResDelegate* delegate);

struct DynResEvent {
  enum Kind {
    kDelegateAdded,
    kUpdateRequested,
    // Just before one delegate is told.
    kUpdateDelivered,
    // RemoveDynamicResDelegate dropped at least one registration.
    kDelegateRemoved,
    // PushUpdate posted an answer nobody asked for.
    kUpdatePushed,
  };
  Kind kind = kDelegateAdded;
  // Empty for kDelegateRemoved.
  std::string res_id;
  // The answer, for kUpdateRequested and kUpdateDelivered.
  int32_t code = kDynResOk;
  std::string path;
  std::string version;
  // kDelegateAdded for a delegate that was registered for the id already.
  bool repeated = false;
};
// Called with each event as it happens, every observer in the order added.
ObserverId AddObserver(std::function<void(const DynResEvent&)> observer);
void RemoveObserver(ObserverId id);
// One more observer, replacing the one the last SetObserver gave; empty
// removes it.
void SetObserver(std::function<void(const DynResEvent&)> observer);

// While false, zorvansdk::utils::service::GetDynamicResService() answers
// null; registrations and pending answers are kept.
void SetServiceAvailable(bool available);

// No packages, registrations, record or observer; answers not yet
// delivered are dropped; service available.
void Reset();

}  // namespace dynres
}  // namespace host

#endif  // HOST_COMMON_DYNAMIC_RES_CONTROL_H_
