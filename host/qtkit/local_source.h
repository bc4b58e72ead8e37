// Where the stand-in kit may read pictures and pages from: local files, Qt
// resources and loopback http(s) hosts. Anything else is refused without a
// name lookup. Decoding is bounded, so a picture that claims a huge size is
// refused before any pixel memory is taken.
//
// Pictures are read from regular files only, once, and only as PNG, JPEG or
// GIF, the one their first bytes say, whatever their name or a caller says;
// their bytes are vetted (vetting/picture_vetting.h) before the reader sees
// them.
// Other readers would read what the picture names (an SVG's images: any
// file of the machine, a pipe that never ends, the picture itself) or
// decode far past what their header claims (an ICO's inner pictures, an
// SVG's data pictures); with these three the header's size is what is
// decoded.
#ifndef HOST_QTKIT_LOCAL_SOURCE_H_
#define HOST_QTKIT_LOCAL_SOURCE_H_

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QUrl>

#include "vetting/picture_vetting.h"

namespace host {
namespace qtkit {

// Larger pages and downloaded pictures are refused.
inline constexpr qint64 kMaxFetchBytes = 8LL * 1024 * 1024;

struct Source {
  enum Kind {
    kRefused,
    // path: a local file path or a ":/" resource path.
    kLocal,
    // url: http or https with a literal loopback address for its host.
    kLoopback,
  };
  Kind kind = kRefused;
  QString path;
  QUrl url;
};

// Reads an address or path: "qrc:/x" and ":/x" are resources, "file:" and
// paths are local files, http and https reach literal loopback hosts
// ("localhost" is taken as 127.0.0.1).
Source ClassifySource(const QString& text);
// A local source only (paths and resources); addresses are refused.
Source ClassifyLocalPath(const QString& text);

// Null image on failure, with why in *failure when given.
QImage DecodeImage(const QByteArray& bytes, QString* failure);
QImage DecodeImageFile(const QString& path, QString* failure);
// The whole file, up to kMaxFetchBytes, opened once and read from what was
// opened (vetting/picture_file.h); false, "missing", when it is no regular
// file or unreadable, "too large", unread, when it holds more.
bool ReadLocalFile(const QString& path, QByteArray* bytes, QString* failure);

// A picture from outside, vetted, with a reader readied on the bytes the
// vetting handed on, with the reader the content names and no other.
class OpenedPicture {
 public:
  OpenedPicture() = default;
  OpenedPicture(const OpenedPicture&) = delete;
  OpenedPicture& operator=(const OpenedPicture&) = delete;

  // The regular file at path, read once; one over vetting::kMaxPictureBytes is
  // "too large" unread, one that is no regular file "missing".
  bool OpenFile(const QString& path, QString* failure);
  bool OpenBytes(const QByteArray& bytes, QString* failure);
  // True when the reader's header, too, fits the bounds.
  bool WithinBounds(QString* failure);
  // The picture, within the bounds; null on failure.
  QImage Read(QString* failure);

  const vetting::VettedPicture& vetted() const { return vetted_; }
  QImageReader* reader() { return &reader_; }

 private:
  vetting::VettedPicture vetted_;
  QBuffer buffer_;
  QImageReader reader_;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_LOCAL_SOURCE_H_
