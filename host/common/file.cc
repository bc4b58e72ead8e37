/*
 * Answers file-system questions with empty paths refused up front: directory creation, existence,
 * removal, path joining, length and positioned reads. Length and reads go through OpenedFile,
 * which opens the path once without blocking and checks with fstat that the descriptor refers to a
 * regular file, so the size and the reads come from the same file that was checked.
 */
#include "util/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace util {
namespace file {
namespace {

// Converts through QString, so the text is taken as UTF-8.
QString Path(const std::string& path) { return QString::fromStdString(path); }

// A file opened once, without waiting, and looked at on what was opened:
// a named pipe swapped in would keep a plain open waiting for a writer.
// Links are followed.
class OpenedFile {
 public:
  // A failed open or fstat, or anything but a regular file, leaves regular_ false and size_ 0.
  explicit OpenedFile(const std::string& path) {
    const QByteArray name = QFile::encodeName(Path(path));
    do {
      // O_NONBLOCK keeps the open from waiting on a named pipe. Opens interrupted by a signal are
      // retried.
      fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    struct stat status;
    // Checking the open descriptor, not the path, means a path swapped after the open does not
    // change the answer.
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
      regular_ = true;
      size_ = static_cast<uint64_t>(status.st_size);
    }
  }
  ~OpenedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // Open, readable and a regular file.
  bool regular() const { return regular_; }
  uint64_t size() const { return size_; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool regular_ = false;
  uint64_t size_ = 0;
};

}  // namespace

bool EnsureDirExist(const std::string& dir) {
  if (dir.empty()) return false;
  return QDir().mkpath(Path(dir));
}

// Follows links and returns false for directories and other non-regular files.
bool IsFileExist(const std::string& path) {
  if (path.empty()) return false;
  return QFileInfo(Path(path)).isFile();
}

// A path that is already absent counts as removed. A dangling link reports exists() false but
// isSymLink() true, so it is still removed; directories are refused.
bool RemoveFile(const std::string& path) {
  if (path.empty()) return false;
  const QString p = Path(path);
  QFileInfo info(p);
  if (!info.exists() && !info.isSymLink()) return true;
  if (info.isDir()) return false;
  return QFile::remove(p);
}

// ("a", "b") gives "a/b"; ("a/", "b") gives "a/b"; ("a/", "/b") gives "a//b", because only one
// added slash is avoided.
std::string MakeFilePath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  if (dir.back() == '/' || name.front() == '/') return dir + name;
  return dir + "/" + name;
}

// length is set to 0 before any check, so on failure it reads 0.
bool GetFileLength(const std::string& path, unsigned long& length) {
  length = 0;
  if (path.empty()) return false;
  const OpenedFile file(path);
  if (!file.regular()) return false;
  length = static_cast<unsigned long>(file.size());
  return true;
}

// Returns the number of bytes read, 0 for an empty buffer, and -1 on failure. An offset equal to
// the size is allowed and reads 0 bytes; only an offset past the end is refused.
int64_t ReadFileContent(const std::string& path, uint64_t offset,
                        std::vector<char>& buffer) {
  if (path.empty()) return -1;
  const OpenedFile file(path);
  if (!file.regular()) return -1;
  if (offset > file.size()) return -1;
  if (buffer.empty()) return 0;
  // Read until the buffer is full or the file ends.
  size_t held = 0;
  while (held < buffer.size()) {
    const ssize_t got = ::pread(file.fd(), buffer.data() + held, buffer.size() - held,
                                static_cast<off_t>(offset + held));
    if (got < 0 && errno == EINTR) continue;
    // If a read fails after some bytes arrived, those bytes are returned as a short read.
    if (got < 0) return held > 0 ? static_cast<int64_t>(held) : -1;
    // End of file: the buffer stays only partly filled and the count returned tells how much.
    if (got == 0) break;
    held += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(held);
}

}  // namespace file
}  // namespace util
