#include "host/qtkit/local_source.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImageReader>

namespace host {
namespace qtkit {
namespace {

bool IsLocalhostName(const QString& host) {
  return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

bool IsLoopbackHost(const QString& host) {
  if (IsLocalhostName(host)) return true;
  // Only literal addresses count: a name is never looked up.
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

Source Local(const QString& path) {
  Source source;
  if (path.isEmpty()) return source;
  source.kind = Source::kLocal;
  source.path = path;
  return source;
}

bool SizeWithinBounds(const QSize& size, QString* failure) {
  if (!size.isValid() || size.isEmpty()) {
    if (failure) *failure = QStringLiteral("not a picture");
    return false;
  }
  if (size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
      static_cast<qint64>(size.width()) * size.height() > kMaxImagePixels) {
    if (failure) *failure = QStringLiteral("picture too large");
    return false;
  }
  return true;
}

// A GIF's frames are drawn on its logical screen, which the decoder
// allocates whole, whatever size its frames claim.
QSize GifScreenSize(QIODevice* device) {
  if (!device) return QSize();
  if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) return QSize();
  if (device->isSequential()) return QSize();
  const qint64 at = device->pos();
  device->seek(0);
  const QByteArray head = device->read(10);
  device->seek(at);
  if (head.size() < 10 || !head.startsWith("GIF8")) return QSize();
  const auto byte = [&head](int i) { return static_cast<uint8_t>(head[i]); };
  return QSize(byte(6) | (byte(7) << 8), byte(8) | (byte(9) << 8));
}

// The reader the content names, and no other: with no format to detect,
// Qt tries neither the name's reader nor any other reader on the content.
bool ReadyReader(QImageReader* reader, QIODevice* device, QString* failure) {
  const QByteArray format = PictureFormat(device);
  if (format.isEmpty()) {
    if (failure) *failure = QStringLiteral("not a picture");
    return false;
  }
  reader->setDevice(device);
  reader->setFormat(format);
  reader->setAutoDetectImageFormat(false);
  reader->setDecideFormatFromContent(false);
  return true;
}

QImage Decode(QImageReader* reader, QString* failure) {
  if (!ReaderWithinBounds(reader, failure)) return QImage();
  QImage image = reader->read();
  if (image.isNull() && failure) *failure = QStringLiteral("not a picture");
  return image;
}

}  // namespace

Source ClassifyLocalPath(const QString& text) {
  if (text.startsWith(QLatin1String(":/"))) return Local(text);
  if (text.startsWith(QLatin1String("qrc:"))) {
    QString path = QUrl(text).path();
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    return Local(QLatin1Char(':') + path);
  }
  const QUrl url(text);
  if (url.scheme() == QLatin1String("file")) {
    if (!url.host().isEmpty() && !IsLocalhostName(url.host())) return Source();
    QUrl local = url;
    local.setHost(QString());
    return Local(local.toLocalFile());
  }
  // A path has no scheme; a Qt scheme would be at least two letters long.
  if (!url.scheme().isEmpty() && url.scheme().size() > 1) return Source();
  return Local(text);
}

Source ClassifySource(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    Source source;
    if (!url.isValid() || url.host().isEmpty() || !IsLoopbackHost(url.host()))
      return source;
    source.kind = Source::kLoopback;
    source.url = url;
    // The name would go to the resolver; its address does not.
    if (IsLocalhostName(url.host()))
      source.url.setHost(QStringLiteral("127.0.0.1"));
    return source;
  }
  return ClassifyLocalPath(text);
}

QByteArray PictureFormat(QIODevice* device) {
  if (!device) return QByteArray();
  if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) return QByteArray();
  const QByteArray head = device->peek(8);
  if (head.startsWith("\x89PNG\r\n\x1a\n")) return QByteArrayLiteral("png");
  if (head.startsWith("\xFF\xD8\xFF")) return QByteArrayLiteral("jpeg");
  if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return QByteArrayLiteral("gif");
  return QByteArray();
}

bool OpenPictureFile(const QString& path, QFile* file, QImageReader* reader,
                     QString* failure) {
  // Opening a pipe would wait for a writer; a device or a folder is no picture.
  if (!QFileInfo(path).isFile()) {
    if (failure) *failure = QStringLiteral("missing");
    return false;
  }
  file->setFileName(path);
  if (!file->open(QIODevice::ReadOnly)) {
    if (failure) *failure = QStringLiteral("missing");
    return false;
  }
  return ReadyReader(reader, file, failure);
}

bool ReaderWithinBounds(QImageReader* reader, QString* failure) {
  const QSize screen = GifScreenSize(reader->device());
  if (screen.isValid() && !SizeWithinBounds(screen, failure)) return false;
  return SizeWithinBounds(reader->size(), failure);
}

QImage DecodeImage(QIODevice* device, QString* failure) {
  QImageReader reader;
  if (!ReadyReader(&reader, device, failure)) return QImage();
  return Decode(&reader, failure);
}

QImage DecodeImageFile(const QString& path, QString* failure) {
  QFile file;
  QImageReader reader;
  if (!OpenPictureFile(path, &file, &reader, failure)) return QImage();
  return Decode(&reader, failure);
}

bool ReadLocalFile(const QString& path, QByteArray* bytes, QString* failure) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    if (failure) *failure = QStringLiteral("missing");
    return false;
  }
  if (file.size() > kMaxFetchBytes) {
    if (failure) *failure = QStringLiteral("too large");
    return false;
  }
  *bytes = file.read(kMaxFetchBytes + 1);
  if (bytes->size() > kMaxFetchBytes) {
    if (failure) *failure = QStringLiteral("too large");
    return false;
  }
  return true;
}

}  // namespace qtkit
}  // namespace host
