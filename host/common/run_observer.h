// Watches the callbacks the stand-in host runs on the UI thread on a turn of
// their own: a timer of host::clock falling due, a task posted through
// host::ui_thread, a queued hand-off of the host's own (an image fetch's
// end, a decoded picture). Each is one call into whoever armed or posted
// it, however many of them one Advance or one turn of the loop runs; a
// benchmark of the UI thread's calls times them one by one through this,
// and leaves out the stand-in's own work it is told of.
#ifndef HOST_COMMON_RUN_OBSERVER_H_
#define HOST_COMMON_RUN_OBSERVER_H_

#include <string>
#include <typeinfo>

namespace host {

class RunObserver {
 public:
  // kStandInWork: the stand-in's own work inside whatever runs (the trace
  // recorder writing down what it saw, the host window being made), no
  // part of that run.
  enum class Source { kTimer, kPostedTask, kStandInWork };

  virtual ~RunObserver() = default;
  // Before the callback runs. `callable` is the type of what runs: a
  // lambda's type names the function that wrote it.
  virtual void WillRun(Source source, const std::type_info& callable) = 0;
  // What the run under way is about, when its type does not say (the
  // request a signal reply answers).
  virtual void RunNoted(const std::string& detail) = 0;
  // After it has returned, whatever it destroyed meanwhile.
  virtual void DidRun(Source source) = 0;
};

// The one observer of the process; null removes it. Timers and tasks run on
// the UI thread, the stand-in's work on whichever thread does it.
// Not owned. One removed while a run is under way still hears that run's
// end, so it must outlive the run.
void SetRunObserver(RunObserver* observer);

// Tells the observer, if there is one, what the run under way is about.
void NoteRun(const std::string& detail);

// Tells the observer, if there is one, around its own lifetime.
class ScopedRun {
 public:
  ScopedRun(RunObserver::Source source, const std::type_info& callable);
  ScopedRun(const ScopedRun&) = delete;
  ScopedRun& operator=(const ScopedRun&) = delete;
  ~ScopedRun();

 private:
  const RunObserver::Source source_;
  RunObserver* const observer_;
};

// Around the stand-in's own work (Source::kStandInWork). What the stand-in
// registers through the module's interfaces inside it is its own, not the
// module's: it outlives the module's unload.
class ScopedStandInWork {
 public:
  ScopedStandInWork() : run_(RunObserver::Source::kStandInWork, typeid(void)) {}

 private:
  const ScopedRun run_;
};

// Whether the calling thread is inside a ScopedStandInWork.
bool InStandInWork();

}  // namespace host

#endif  // HOST_COMMON_RUN_OBSERVER_H_
