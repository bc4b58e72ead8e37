// Qt helpers of the host kit.
#ifndef QTKIT_ZV_QT_UI_UTIL_H_
#define QTKIT_ZV_QT_UI_UTIL_H_

#include <string>

class ZVQtUiUtil {
 public:
  // Registers a module's external binary resource file so that its paths
  // appear under root (empty: ":/"); false when it cannot be registered.
  static bool LoadQtModuleResource(const std::string& path,
                                   const std::string& root);
};

#endif  // QTKIT_ZV_QT_UI_UTIL_H_
