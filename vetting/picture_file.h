// Reading a picture file from outside. It is opened once, without waiting,
// looked at on what was opened and read from that, never by its path
// again: a named pipe swapped in after a look by path would keep a plain
// open waiting for a writer, and a file swapped in after the open is not
// the one read. A sparse file claims any size it likes, so nothing is set
// aside for more than the limit, and a file that grows after the look is
// read no further than one byte past it.
#ifndef VETTING_PICTURE_FILE_H_
#define VETTING_PICTURE_FILE_H_

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vetting {

// What a look at a file tells of it: enough to know the same file,
// unchanged, when it is looked at again.
struct FileStamp {
  qint64 size = 0;
  qint64 modified_ns = 0;
  quint64 inode = 0;

  bool operator==(const FileStamp& other) const {
    return size == other.size && modified_ns == other.modified_ns && inode == other.inode;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// A file of the file system (a Qt resource is none), opened once.
class OpenedFile {
 public:
  OpenedFile() = default;
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // Opens path, following links, and looks at what it opened: false with
  // "missing" when nothing can be opened there or it is no regular file
  // (a pipe, a device, a folder), "too large", unread, when it holds more
  // than max_bytes.
  bool Open(const QString& path, qint64 max_bytes, QString* failure);
  // What the look found; for an open file only.
  const FileStamp& stamp() const { return stamp_; }
  // The whole file, from where it was opened, once: "too large" when it
  // grew past max_bytes since the look, "missing" when it cannot be read.
  bool Read(QByteArray* bytes, QString* failure);

 private:
  int fd_ = -1;
  qint64 max_bytes_ = 0;
  FileStamp stamp_;
};

// The whole regular file at path, read as OpenedFile does, with its
// failures; a ":" path is a Qt resource, held in memory, read as it is.
bool ReadRegularFile(const QString& path, qint64 max_bytes, QByteArray* bytes, QString* failure);

}  // namespace vetting

#endif  // VETTING_PICTURE_FILE_H_
