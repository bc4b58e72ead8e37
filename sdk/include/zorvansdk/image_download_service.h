// The host's image download service: fetches a picture into a file.
#ifndef ZORVANSDK_IMAGE_DOWNLOAD_SERVICE_H_
#define ZORVANSDK_IMAGE_DOWNLOAD_SERVICE_H_

#include <cstdint>

namespace zorvansdk {

// Used on the UI thread, which is where completions arrive as well.
class IImageDownloadService {
 public:
  class DownloadDelegate {
   public:
    virtual ~DownloadDelegate() = default;
    virtual void OnImageDownloadStarted(int64_t /*download_id*/) {}
    virtual void OnImageDownloadProgress(const char* /*url*/,
                                         int64_t /*received_bytes*/,
                                         int64_t /*total_bytes*/) {}
    // Once per started download, on a later turn of the UI thread, never
    // inside StartImageDownload. `url` is the text given at the start and
    // `path` the save path given there. `code` 0 means the whole file is at
    // `path`; any other code is a failure and leaves nothing new at `path`.
    virtual void OnImageDownloadComplete(int32_t code, const char* url,
                                         const char* path) = 0;
  };

  // Fetches `url` into `save_path`, whose directory must exist. A non-empty
  // `md5` (hexadecimal, any case) must match the MD5 of the bytes, or the
  // download fails. Null texts read as "". `priority` and `flags` are
  // hints. Returns the download's id (above 0), or 0 when nothing was
  // started and nothing will be told (no delegate, no event loop).
  virtual int32_t StartImageDownload(const char* url, const char* save_path,
                                     const char* md5, int32_t priority,
                                     DownloadDelegate* delegate,
                                     int32_t flags) = 0;
  // No completion of any download in flight reaches `delegate` afterwards,
  // even one already on its way; those downloads are abandoned.
  virtual void RemoveDownloadDelegate(DownloadDelegate* delegate) = 0;

 protected:
  virtual ~IImageDownloadService() = default;
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_IMAGE_DOWNLOAD_SERVICE_H_
