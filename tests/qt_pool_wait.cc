// Linked into every test executable. The tests' application is never
// destroyed, so nothing waits for Qt's pool before the process exits, and
// work still on it (a picture decoded ahead) would run on into the image
// plugins that the libraries' exit tears down. The wait comes when the tests
// end, before any exit handler.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

namespace {

class QtPoolWait : public ::testing::Environment {
 public:
  void TearDown() override {
    if (QCoreApplication::instance()) QThreadPool::globalInstance()->waitForDone();
  }
};

::testing::Environment* const kQtPoolWait =
    ::testing::AddGlobalTestEnvironment(new QtPoolWait);

}  // namespace
