// What the benchmarks that show widgets share: one offscreen application for
// the process, quiet as a host's, and a host's turn between frames.
#ifndef BENCH_GUI_BENCH_H_
#define BENCH_GUI_BENCH_H_

#include <QCoreApplication>
#include <QEvent>

#include "host/base/log_control.h"
#include "host/testing/gui_application.h"

namespace bench {

// A host drops the lines under its level before they are composed, so the
// timed work composes none.
inline void EnsureQuietApplication() {
  host::testing::EnsureGuiApplication();
  base::log::SetLogLevel(0);
}

// What a host's event loop does between frames: posted events (repaints,
// layout requests, deletions) delivered, so that they do not pile up.
inline void Drain() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace bench

#endif  // BENCH_GUI_BENCH_H_
