// Stand-in host controls over the image download service, for tests and the
// demo. UI thread only.
//
// The service fetches http and https addresses only; any other scheme,
// file: included, fails, so that a backend answer cannot have local files
// copied. Stand-in rule: http and https reach loopback hosts only; any other
// host is refused at once, without a name lookup. Every completion travels
// through host/common/ui_thread.h, so it arrives on a later turn of the Qt
// event loop. Network downloads run on sockets of the UI thread and need
// that loop to run (processEvents); held and refused ones only need posted
// tasks run. When the application goes, every download in flight is
// abandoned without a completion and its temporary file removed.
#ifndef HOST_COMMON_DOWNLOAD_CONTROL_H_
#define HOST_COMMON_DOWNLOAD_CONTROL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/base/observer_list.h"

namespace host {
namespace download {

// Completion codes of the stand-in service.
inline constexpr int32_t kDownloadOk = 0;
// Not an http or https address (file: included), or not an address at all.
inline constexpr int32_t kDownloadUnsupportedAddress = 1;
// An http or https host other than a loopback one.
inline constexpr int32_t kDownloadHostRefused = 2;
// No complete answer: connection refused, closed early or cut short, TLS
// failure, a malformed answer.
inline constexpr int32_t kDownloadNetworkError = 3;
// An answer whose HTTP status is not 2xx (redirects are not followed).
inline constexpr int32_t kDownloadHttpError = 4;
// No longer given: file addresses are refused as unsupported.
inline constexpr int32_t kDownloadSourceUnreadable = 5;
// The source held no bytes.
inline constexpr int32_t kDownloadEmptyContent = 6;
// The bytes do not have the MD5 given at the start.
inline constexpr int32_t kDownloadMd5Mismatch = 7;
// The file could not be written or moved to the save path (for example a
// missing directory).
inline constexpr int32_t kDownloadWriteFailed = 8;
// No complete answer within the fetch timeout, or an answer larger than
// kMaxDownloadBytes.
inline constexpr int32_t kDownloadTimedOut = 9;

// The most a download's answer may hold. One that announces more fails
// before anything is written; one whose body passes it stops there. Either
// completes with kDownloadTimedOut, as a transfer cut short does, and its
// temporary file is removed: a file already at the save path stays.
inline constexpr int64_t kMaxDownloadBytes = 8LL * 1024 * 1024;

// Every network fetch of the stand-in (these downloads, the canvas's and the
// kit's pictures, the web view's pages) ends this many milliseconds of real
// time after it starts, with kDownloadTimedOut unless its answer came whole
// by then, as a real host's transfers end. The host clock has no part in
// it: advancing it never times a fetch out. Fetches already started keep
// the timeout they started with.
inline constexpr int kDefaultFetchTimeoutMs = 30000;
// At least 1; tests set a shorter one.
void SetFetchTimeoutMs(int ms);
int FetchTimeoutMs();

struct DownloadRecord {
  int64_t id = 0;
  std::string url;
  std::string save_path;
  std::string md5;
  int32_t priority = 0;
  int32_t flags = 0;
};

// In manual mode a start fetches nothing: the download waits in Pending()
// until the test completes it. Turning the mode off leaves those waiting.
void SetManualMode(bool manual);
bool IsManualMode();
// Downloads held by manual mode, in start order.
std::vector<DownloadRecord> Pending();
// Completes a held download with `code` on a later turn; no file is
// written. False when `id` is not held.
bool Complete(int64_t id, int32_t code);
// Complete() for every held download, in start order. Returns how many.
size_t CompleteAll(int32_t code = kDownloadOk);

// Every start that returned an id, in order: the trace of tests and the
// demo.
std::vector<DownloadRecord> StartedDownloads();
void ClearStartedDownloads();
// Started downloads whose completion has neither been delivered nor
// dropped.
size_t InFlightCount();

struct DownloadEvent {
  enum Kind {
    kStarted,
    // Just before the delegate is told.
    kCompleted,
    // The delegate was removed first: nobody is told.
    kDropped,
  };
  Kind kind = kStarted;
  DownloadRecord download;
  // The completion code; kDownloadOk for kStarted.
  int32_t code = kDownloadOk;
};
// Called with each event as it happens, every observer in the order added.
ObserverId AddObserver(std::function<void(const DownloadEvent&)> observer);
void RemoveObserver(ObserverId id);
// One more observer, replacing the one the last SetObserver gave; empty
// removes it.
void SetObserver(std::function<void(const DownloadEvent&)> observer);

// The host's own follow-up on what the module downloads: called on the UI
// thread with the save path as soon as a download's file is written whole,
// before the module hears of it on a later turn (the Qt kit decodes a
// picture ahead with it). One hook; empty removes it. It is the host's
// wiring, no test's: Reset leaves it.
void SetFileWrittenHook(std::function<void(const std::string& save_path)> hook);

// The next `count` starts answer 0: nothing started, nothing will be told
// (what the service answers without a delegate or an event loop).
void RefuseNextStarts(size_t count = 1);

// While false, zorvansdk::utils::service::GetImageDownloadService()
// answers null; downloads in flight carry on.
void SetServiceAvailable(bool available);

// Abandons every download without telling anyone, forgets the record and
// every observer; automatic mode, service available, no start refused, the
// default fetch timeout. The file-written hook stays.
void Reset();

}  // namespace download
}  // namespace host

#endif  // HOST_COMMON_DOWNLOAD_CONTROL_H_
