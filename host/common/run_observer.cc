#include "host/common/run_observer.h"

#include <atomic>

namespace host {
namespace {

std::atomic<RunObserver*> g_observer{nullptr};

}  // namespace

void SetRunObserver(RunObserver* observer) { g_observer.store(observer); }

void NoteRun(const std::string& detail) {
  if (RunObserver* observer = g_observer.load()) observer->RunNoted(detail);
}

ScopedRun::ScopedRun(RunObserver::Source source, const std::type_info& callable)
    : source_(source), observer_(g_observer.load()) {
  if (observer_) observer_->WillRun(source_, callable);
}

ScopedRun::~ScopedRun() {
  if (observer_) observer_->DidRun(source_);
}

}  // namespace host
