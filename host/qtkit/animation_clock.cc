#include "host/qtkit/animation_clock.h"

#include <algorithm>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

namespace host {
namespace qtkit {

class ManualAnimationClock::Driver : public QAnimationDriver {
 public:
  // Real frames move nothing; only the test's steps do.
  void advance() override {}
  qint64 elapsed() const override { return elapsed_; }

  void Step(qint64 ms) {
    // Qt takes a started animation into its running set through a queued
    // call; without it the step would not move that animation yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    elapsed_ += ms;
    advanceAnimation();
  }

 private:
  qint64 elapsed_ = 0;
};

ManualAnimationClock::ManualAnimationClock() : driver_(new Driver) {
  driver_->install();
}

ManualAnimationClock::~ManualAnimationClock() { driver_->uninstall(); }

void ManualAnimationClock::Advance(int64_t ms) {
  constexpr int64_t kFrameMs = 16;
  while (ms > 0) {
    const int64_t step = std::min(ms, kFrameMs);
    driver_->Step(step);
    ms -= step;
  }
}

int64_t ManualAnimationClock::now_ms() const { return driver_->elapsed(); }

}  // namespace qtkit
}  // namespace host
