// The host's image download service: fetches a picture into a file.
#ifndef ZORVANSDK_IMAGE_DOWNLOAD_SERVICE_H_
#define ZORVANSDK_IMAGE_DOWNLOAD_SERVICE_H_

#include <cstdint>

namespace zorvansdk {

class IImageDownloadService {
 public:
  class DownloadDelegate {
   public:
    virtual ~DownloadDelegate() = default;
    virtual void OnImageDownloadStarted(int64_t /*download_id*/) {}
    virtual void OnImageDownloadProgress(const char* /*url*/,
                                         int64_t /*received_bytes*/,
                                         int64_t /*total_bytes*/) {}
    // Once per started download, after StartImageDownload has returned; `url`
    // is the text given at the start, `code` 0 means the file is at `path`.
    virtual void OnImageDownloadComplete(int32_t code, const char* url,
                                         const char* path) = 0;
  };

  virtual int32_t StartImageDownload(const char* url, const char* save_path,
                                     const char* md5, int32_t priority,
                                     DownloadDelegate* delegate,
                                     int32_t flags) = 0;
  // No completion of any download in flight reaches `delegate` afterwards.
  virtual void RemoveDownloadDelegate(DownloadDelegate* delegate) = 0;

 protected:
  virtual ~IImageDownloadService() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_IMAGE_DOWNLOAD_SERVICE_H_
