// The host's dynamic resource service: packages that the backend updates.
#ifndef ZORVANSDK_DYNAMIC_RES_SERVICE_H_
#define ZORVANSDK_DYNAMIC_RES_SERVICE_H_

#include <cstdint>

#include "zorvansdk/dynamic_res_delegate.h"

namespace zorvansdk {

class DynamicResService {
 public:
  // Attaches `delegate` (not owned) to the package `res_id`.
  virtual int32_t AddDynamicResDelegate(const char* res_id,
                                        IDynamicResDelegate* delegate) = 0;
  // Brings the package up to date; its delegates then hear
  // OnDynamicResUpdateComplete, never before this call has returned.
  virtual int32_t UpdateDynamicRes(const char* res_id) = 0;
  // Drops every registration of `delegate` and its pending notices.
  virtual void RemoveDynamicResDelegate(IDynamicResDelegate* delegate) = 0;

 protected:
  virtual ~DynamicResService() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_DYNAMIC_RES_SERVICE_H_
