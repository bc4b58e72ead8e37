// The Qt views need one QApplication per test process, made before any
// widget; without a display they run on the offscreen platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

// What stays allocated until the process ends on purpose: the system's font
// configuration, which Qt starts for every widget test, and each thread's
// log stream. Built in, so that they hold however the tests are started.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:advertisements::__logwriter::__logwriter\n";
}

namespace {
// Kept for the whole process: the offscreen platform does not free its
// screens when the application object goes, so it never goes.
QApplication* g_application = nullptr;
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  g_application = new QApplication(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
