#include "util/file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace util {
namespace file {
namespace {

QString Path(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

bool EnsureDirExist(const std::string& dir) {
  if (dir.empty()) return false;
  return QDir().mkpath(Path(dir));
}

bool IsFileExist(const std::string& path) {
  if (path.empty()) return false;
  return QFileInfo(Path(path)).isFile();
}

bool RemoveFile(const std::string& path) {
  if (path.empty()) return false;
  const QString p = Path(path);
  QFileInfo info(p);
  if (!info.exists() && !info.isSymLink()) return true;
  if (info.isDir()) return false;
  return QFile::remove(p);
}

std::string MakeFilePath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  if (dir.back() == '/' || name.front() == '/') return dir + name;
  return dir + "/" + name;
}

bool GetFileLength(const std::string& path, unsigned long& length) {
  length = 0;
  QFileInfo info(Path(path));
  if (path.empty() || !info.isFile() || !info.isReadable()) return false;
  length = static_cast<unsigned long>(info.size());
  return true;
}

int64_t ReadFileContent(const std::string& path, uint64_t offset,
                        std::vector<char>& buffer) {
  if (path.empty()) return -1;
  QFile file(Path(path));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const uint64_t size = static_cast<uint64_t>(file.size());
  if (offset > size) return -1;
  if (!file.seek(static_cast<qint64>(offset))) return -1;
  if (buffer.empty()) return 0;
  const qint64 read =
      file.read(buffer.data(), static_cast<qint64>(buffer.size()));
  return read < 0 ? -1 : static_cast<int64_t>(read);
}

}  // namespace file
}  // namespace util
