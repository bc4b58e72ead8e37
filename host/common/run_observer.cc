#include "host/common/run_observer.h"

#include <atomic>

namespace host {
namespace {

std::atomic<RunObserver*> g_observer{nullptr};
thread_local int t_stand_in_depth = 0;

}  // namespace

void SetRunObserver(RunObserver* observer) { g_observer.store(observer); }

void NoteRun(const std::string& detail) {
  if (RunObserver* observer = g_observer.load()) observer->RunNoted(detail);
}

ScopedRun::ScopedRun(RunObserver::Source source, const std::type_info& callable)
    : source_(source), observer_(g_observer.load()) {
  if (source_ == RunObserver::Source::kStandInWork) ++t_stand_in_depth;
  if (observer_) observer_->WillRun(source_, callable);
}

ScopedRun::~ScopedRun() {
  // Uses the observer captured at construction, so one removed mid-run still hears DidRun.
  if (observer_) observer_->DidRun(source_);
  if (source_ == RunObserver::Source::kStandInWork) --t_stand_in_depth;
}

bool InStandInWork() { return t_stand_in_depth > 0; }

}  // namespace host
