// A Qt application for the length of one test, when none exists yet.
#ifndef HOST_TESTING_SCOPED_APPLICATION_H_
#define HOST_TESTING_SCOPED_APPLICATION_H_

#include <QCoreApplication>

#include <memory>

namespace host::testing {

// Request answers and download completions come on the Qt event loop. The
// application goes at the end of the test, and with it every Qt object the
// host parented to it.
class ScopedApplication {
 public:
  ScopedApplication() {
    if (!QCoreApplication::instance()) {
      app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
  }
  ScopedApplication(const ScopedApplication&) = delete;
  ScopedApplication& operator=(const ScopedApplication&) = delete;

 private:
  int argc_ = 1;
  char arg0_[8] = "tests";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

}  // namespace host::testing

#endif  // HOST_TESTING_SCOPED_APPLICATION_H_
