// Receiver of dynamic resource package notices.
#ifndef ZORVANSDK_DYNAMIC_RES_DELEGATE_H_
#define ZORVANSDK_DYNAMIC_RES_DELEGATE_H_

#include <cstdint>

namespace zorvansdk {

class IDynamicResDelegate {
 public:
  virtual ~IDynamicResDelegate() = default;

  virtual void OnDynamicResRegistered(const char* /*res_id*/,
                                      const char* /*version*/) {}
  virtual void OnDynamicResCheckResult(bool /*has_update*/,
                                       const char* /*res_id*/,
                                       const char* /*version*/) {}
  virtual void OnDynamicResDownloadProgress(float /*progress*/,
                                            const char* /*res_id*/,
                                            const char* /*version*/) {}
  // The package of `res_id` is up to date; `code` 0 means it is unpacked in
  // the directory `path`.
  virtual void OnDynamicResUpdateComplete(int32_t code, const char* path,
                                          const char* res_id,
                                          const char* version) = 0;
  virtual void OnDynamicResRemoved(const char* /*res_id*/,
                                   const char* /*path*/) {}
  virtual void OnDynamicResError(int32_t /*code*/, const char* /*res_id*/,
                                 const char* /*message*/,
                                 const char* /*detail*/) {}
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_DYNAMIC_RES_DELEGATE_H_
