// Where the stand-in kit may read pictures and pages from: local files, Qt
// resources and loopback http(s) hosts. Anything else is refused without a
// name lookup. Decoding is bounded, so a picture that claims a huge size is
// refused before any pixel memory is taken.
//
// Pictures are read from regular files only, and only as PNG, JPEG or GIF,
// the one their first bytes say, whatever their name or a caller says. Other
// readers would read what the picture names (an SVG's images: any file of
// the machine, a pipe that never ends, the picture itself) or decode far
// past what their header claims (an ICO's inner pictures, an SVG's data
// pictures); with these three the header's size is what is decoded.
#ifndef HOST_QTKIT_LOCAL_SOURCE_H_
#define HOST_QTKIT_LOCAL_SOURCE_H_

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

class QFile;
class QIODevice;
class QImageReader;

namespace host {
namespace qtkit {

// Larger pictures are refused: 64 MB of pixels at most.
inline constexpr qint64 kMaxImagePixels = 4096LL * 4096LL;
inline constexpr int kMaxImageSide = 16384;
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
QImage DecodeImage(QIODevice* device, QString* failure);
QImage DecodeImageFile(const QString& path, QString* failure);
// The whole file, up to kMaxFetchBytes; false when unreadable or larger.
bool ReadLocalFile(const QString& path, QByteArray* bytes, QString* failure);

// "png", "jpeg" or "gif" for what the device holds from where it stands
// (nothing is consumed); empty for anything else.
QByteArray PictureFormat(QIODevice* device);
// Opens the regular file at path into *file and readies *reader on it with
// the reader its content names; nothing but the first bytes is read. False,
// with why in *failure, when path is no regular file or holds no picture of
// those formats.
bool OpenPictureFile(const QString& path, QFile* file, QImageReader* reader,
                     QString* failure);
// True when the picture *reader was readied for fits the bounds, read from
// its header (no pixels are decoded).
bool ReaderWithinBounds(QImageReader* reader, QString* failure);

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_LOCAL_SOURCE_H_
