// One Qt widget application for the whole test process.
#ifndef HOST_TESTING_GUI_APPLICATION_H_
#define HOST_TESTING_GUI_APPLICATION_H_

#include <QApplication>
#include <QByteArray>

namespace host::testing {

// Never destroyed: Qt's offscreen platform leaves its screen behind when an
// application goes, which the leak checker reports as the test's. Without a
// display named, the tests run on the offscreen platform.
inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  static int argc = 1;
  static char arg0[] = "tests";
  static char* argv[] = {arg0, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace host::testing

#endif  // HOST_TESTING_GUI_APPLICATION_H_
