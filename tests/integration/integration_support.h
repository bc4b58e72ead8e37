// What the end-to-end tests share: the Qt application, and the paths of the
// source tree's scenarios and pictures.
#ifndef TESTS_INTEGRATION_INTEGRATION_SUPPORT_H_
#define TESTS_INTEGRATION_INTEGRATION_SUPPORT_H_

#include <QApplication>
#include <QByteArray>
#include <QFile>

#include <cstddef>
#include <string>

#include "util/crypto.h"

namespace integration {

// One per process, kept to the end: the offscreen platform does not free
// its screens when the application object goes.
inline void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  static int argc = 1;
  static char name[] = "integration_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

inline std::string SourceRoot() {
  const std::string file = __FILE__;
  return file.substr(0, file.rfind("/tests/integration/"));
}

inline std::string ScenariosDir() {
  return SourceRoot() + "/host/demo/scenarios";
}

// "" when the file cannot be read.
inline std::string FileMd5(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "";
  const QByteArray bytes = file.readAll();
  return util::crypto::Md5(bytes.constData(),
                           static_cast<size_t>(bytes.size()));
}

}  // namespace integration

#endif  // TESTS_INTEGRATION_INTEGRATION_SUPPORT_H_
