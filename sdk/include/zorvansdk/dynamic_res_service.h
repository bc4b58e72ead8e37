// The host's dynamic resource service: packages that the backend updates.
#ifndef ZORVANSDK_DYNAMIC_RES_SERVICE_H_
#define ZORVANSDK_DYNAMIC_RES_SERVICE_H_

#include <cstdint>

#include "zorvansdk/dynamic_res_delegate.h"

namespace zorvansdk {

// Used on the UI thread, which is where the notices arrive as well.
class DynamicResService {
 public:
  // Attaches `delegate` (not owned) to the package `res_id`; attaching the
  // same pair again changes nothing. 0 when attached, -1 for a null or
  // empty id or a null delegate.
  virtual int32_t AddDynamicResDelegate(const char* res_id,
                                        IDynamicResDelegate* delegate) = 0;
  // Brings the package up to date; on a later turn of the UI thread, never
  // inside this call, each delegate then attached to `res_id` hears
  // OnDynamicResUpdateComplete once for this request. 0 when the request
  // was taken, -1 for a null or empty id or when no event loop runs.
  virtual int32_t UpdateDynamicRes(const char* res_id) = 0;
  // Drops every registration of `delegate`, so no notice reaches it
  // afterwards, even one already on its way.
  virtual void RemoveDynamicResDelegate(IDynamicResDelegate* delegate) = 0;

 protected:
  virtual ~DynamicResService() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_DYNAMIC_RES_SERVICE_H_
