#include "qtkit/zv_qt_ui_util.h"

#include <QResource>
#include <QString>

#include "host/qtkit/qtkit_state.h"

bool ZVQtUiUtil::LoadQtModuleResource(const std::string& path,
                                      const std::string& root) {
  const bool registered =
      !path.empty() &&
      QResource::registerResource(QString::fromStdString(path),
                                  QString::fromStdString(root));
  host::qtkit::State().resource_loads.push_back({path, root, registered});
  return registered;
}
