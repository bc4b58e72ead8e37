// Qt helpers of the host kit.
#ifndef QTKIT_ZV_QT_UI_UTIL_H_
#define QTKIT_ZV_QT_UI_UTIL_H_

#include <string>

#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

class ZVQtUiUtil {
 public:
  // Registers a module's external binary resource file so that its paths
  // appear under root (empty: ":/"); false when it cannot be registered.
  static bool LoadQtModuleResource(const std::string& path,
                                   const std::string& root);
  // The picture at path (a local file or a ":/" or "qrc:" resource) for
  // widget's screen: on a high-density screen its "@2x" variant when there
  // is one. A null pixmap when it cannot be read or is larger than the kit
  // decodes.
  static QPixmap GetHdpiImage(QWidget* widget, const QString& path);
  // The SVG picture at path (a local file or a resource) rendered at the
  // logical size for widget's screen. A null pixmap when it cannot be read,
  // is no SVG, or the size is empty.
  static QPixmap GetHdpiImageSvg(QWidget* widget, const QString& path, const QSize& size);
};

#endif  // QTKIT_ZV_QT_UI_UTIL_H_
