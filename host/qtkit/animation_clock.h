// Stand-in host: a manual clock for Qt's animations, so that a test moves
// them by exact steps instead of waiting for real time. UI thread only;
// needs a QApplication.
#ifndef HOST_QTKIT_ANIMATION_CLOCK_H_
#define HOST_QTKIT_ANIMATION_CLOCK_H_

#include <cstdint>
#include <memory>

namespace host {
namespace qtkit {

// While one lives, every Qt animation of the process runs on it: time stands
// still until Advance. Destroying it gives the animations back to real time.
class ManualAnimationClock {
 public:
  ManualAnimationClock();
  ManualAnimationClock(const ManualAnimationClock&) = delete;
  ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;
  ~ManualAnimationClock();

  // Moves every running animation on by ms (not below 0), in steps of at
  // most one 60 Hz frame, as a screen would; their handlers run now.
  void Advance(int64_t ms);
  int64_t now_ms() const;

 private:
  class Driver;
  std::unique_ptr<Driver> driver_;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_ANIMATION_CLOCK_H_
