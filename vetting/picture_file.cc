#include "vetting/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <QFile>
#include <QFileInfo>

#include "vetting/format_vetting.h"

namespace vetting {

using internal::Refuse;

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenedFile::Open(const QString& path, qint64 max_bytes, QString* failure) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  stamp_ = FileStamp();
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return Refuse(failure, "missing");
  // Without O_NONBLOCK a pipe's open waits for a writer; a regular file's
  // reads never wait either way.
  int fd;
  do {
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Refuse(failure, "missing");
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return Refuse(failure, "missing");
  }
  if (status.st_size > max_bytes) {
    ::close(fd);
    return Refuse(failure, "too large");
  }
  fd_ = fd;
  max_bytes_ = max_bytes;
  stamp_.size = status.st_size;
  stamp_.modified_ns = static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000LL +
                       status.st_mtim.tv_nsec;
  stamp_.inode = status.st_ino;
  return true;
}

bool OpenedFile::Read(QByteArray* bytes, QString* failure) {
  bytes->clear();
  if (fd_ < 0) return Refuse(failure, "missing");
  const int fd = fd_;
  fd_ = -1;
  // Room for what the look found (no more than the limit) and one byte
  // more, which shows that the file grew; a file that did is read on, up
  // to one byte past the limit.
  const qint64 limit = max_bytes_ + 1;
  qint64 room = stamp_.size + 1;
  QByteArray read;
  read.resize(static_cast<int>(room));
  qint64 held = 0;
  bool failed = false;
  while (true) {
    if (held == room) {
      if (room == limit) break;
      room = std::min(limit, room * 2);
      read.resize(static_cast<int>(room));
    }
    const ssize_t got = ::read(fd, read.data() + held, static_cast<size_t>(room - held));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    held += got;
  }
  ::close(fd);
  if (failed) return Refuse(failure, "missing");
  if (held > max_bytes_) return Refuse(failure, "too large");
  read.resize(static_cast<int>(held));
  // Room beyond the one spare byte goes back: the file changed size.
  if (held + 1 < room) read.squeeze();
  *bytes = read;
  return true;
}

namespace {

// The program's own resources live in memory: nothing there waits or
// claims more than it holds.
bool ReadResource(const QString& path, qint64 max_bytes, QByteArray* bytes, QString* failure) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    return Refuse(failure, "missing");
  if (file.size() > max_bytes) return Refuse(failure, "too large");
  *bytes = file.readAll();
  return true;
}

}  // namespace

bool ReadRegularFile(const QString& path, qint64 max_bytes, QByteArray* bytes, QString* failure) {
  bytes->clear();
  // Qt reads a path that starts so from its resources, never from a file.
  if (path.startsWith(QLatin1Char(':'))) return ReadResource(path, max_bytes, bytes, failure);
  OpenedFile file;
  return file.Open(path, max_bytes, failure) && file.Read(bytes, failure);
}

}  // namespace vetting
