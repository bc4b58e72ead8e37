// Records every interaction of a module with the stand-in host as one JSON
// object per line, in the order the host saw them: registrations, manifest
// requests, host model calls, model events, analytics, visibility changes,
// navigation calls, log lines and the driver's own steps. The demo prints it;
// end-to-end tests read it back.
//
// Every host service reports through it: backend requests as the
// signalling layer accepts them, picture downloads, the dynamic-resource
// service, and the rest. The services take several observers, so a test
// may watch one beside a running recorder; model events, host model calls
// and the log sink take one each, so one recorder runs at a time. Start it
// after constructing FakeHost: both install a log sink and the last one
// wins.
#ifndef HOST_TESTING_TRACE_RECORDER_H_
#define HOST_TESTING_TRACE_RECORDER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/variant/variant.h"

namespace host {
namespace testing {

class TraceRecorder {
 public:
  using Json = nlohmann::ordered_json;
  // Sees each line as it is recorded, without its newline.
  using LineSink = std::function<void(const std::string&)>;

  TraceRecorder();
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;
  ~TraceRecorder();

  // Installs every observer. What the host had recorded before Start is not
  // traced.
  void Start();
  // Takes in what is still pending and removes every observer; the log sink
  // goes back to the host's default.
  void Stop();
  bool running() const { return running_; }

  void SetLineSink(LineSink sink);

  // Every line shows `alias` wherever it would show `text` (a directory
  // made for one run, say), so that two runs give the same trace. An empty
  // alias removes the entry. Entries() reads the aliased lines. A log line
  // the module cut inside such a text ends with the alias and "..." in
  // place of what is left of the text (three characters at least, from the
  // start of a word), or with "..." alone where that could begin texts of
  // more than one alias.
  void SetTextAlias(const std::string& text, const std::string& alias);
  // `text` with every alias in place.
  std::string Aliased(std::string text) const;

  // {"kind":"step","name":name, ...fields}. fields must be an object or null.
  void Step(const std::string& name, Json fields = nullptr);
  // Any other object; it should carry a "kind".
  void Record(Json entry);

  // A stable name for an object: 1, 2, ... in the order objects are first
  // asked about. Traces never show addresses.
  int SerialOf(const void* object);
  // A serial no object has had: for what a step makes. Its token lives as
  // long as the recorder, so no later object, of this runner or the next,
  // can sit at its address.
  int FreshSerial();
  // The objects met by address so far are gone (their module was
  // unloaded): one met at such an address from now on is another object
  // and takes a serial of its own, whatever the allocator reuses.
  void ForgetAddresses();

  std::vector<std::string> Lines() const;
  // How many lines Lines() would give, without copying them.
  size_t LineCount() const;
  // Drops the lines kept so far (the sink has had them): for a driver that
  // plays one road many times and must not grow with them.
  void ForgetLines();
  std::vector<Json> Entries() const;
  // The entries from line `from` on: a reader that keeps what it parsed
  // reads each line once.
  std::vector<Json> EntriesSince(size_t from) const;
  std::vector<Json> EntriesOfKind(const std::string& kind) const;

  // The trace's serial of the view model the host numbers `host_serial`
  // (view_model_control.h): given the first time the trace meets it, by an
  // output or by a step naming it, so that two plays give the same numbers.
  // 0 for 0.
  int ViewModelSerialOf(int host_serial);

  // Requests and downloads are numbered 1, 2, ... in the trace ("seq"),
  // timers likewise ("timer"); this starts those numberings over (a scenario runner does when it is
  // made, so that a scenario's numbers are its own).
  void RestartNumbering();
  // Starts the requests' and downloads' numbering over, the timers' going
  // on: a scenario runner's next life names its own requests and downloads.
  void RestartRequestNumbering();
  // The signalling layer's id of request number `seq`, the download
  // service's id of download number `seq`; 0 when there is none.
  uint64_t RequestIdOf(uint64_t seq) const;
  int64_t DownloadIdOf(uint64_t seq) const;

  // The JSON form of a host value; pointers and weak handles become null.
  static Json VariantToJson(const base::variant::Variant& value);

 private:
  // Appends the entries of the host's lists that have no observer (module
  // service calls, manifest requests, navigation calls), then `entry`.
  void Emit(Json entry);
  void TakePolledLocked();
  std::string AliasedLocked(std::string text) const;
  std::string CutAliasMasked(std::string text) const;
  void AppendLocked(const Json& entry);
  int SerialOfLocked(const void* object);

  mutable std::mutex mutex_;
  bool running_ = false;
  std::thread::id owner_thread_;
  LineSink sink_;
  void WatchServices();
  void UnwatchServices();
  void WatchSurfaces();
  void UnwatchSurfaces();

  std::vector<std::string> lines_;
  std::vector<uint64_t> request_ids_;
  std::vector<int64_t> download_ids_;
  // The recorder's observers of each host service; 0 while stopped.
  int request_observer_ = 0;
  int download_observer_ = 0;
  int dynres_observer_ = 0;
  int analytics_observer_ = 0;
  int report_observer_ = 0;
  int extension_observer_ = 0;
  int view_model_observer_ = 0;
  int web_page_observer_ = 0;
  int page_push_observer_ = 0;
  int timer_observer_ = 0;
  int invite_observer_ = 0;
  int command_observer_ = 0;
  int ability_config_observer_ = 0;
  int alert_observer_ = 0;
  int sidebar_observer_ = 0;
  int web_view_observer_ = 0;
  int image_view_observer_ = 0;
  std::map<int, int> view_model_serials_;
  std::vector<std::unique_ptr<char>> view_model_tokens_;
  std::vector<std::unique_ptr<char>> fresh_tokens_;
  // Timers by the order the trace first met them.
  std::map<uint64_t, int> timer_serials_;
  std::vector<std::pair<std::string, std::string>> aliases_;
  std::map<const void*, int> serials_;
  int last_serial_ = 0;
  size_t seen_service_calls_ = 0;
  size_t seen_manifest_requests_ = 0;
  size_t seen_navigate_calls_ = 0;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_TRACE_RECORDER_H_
