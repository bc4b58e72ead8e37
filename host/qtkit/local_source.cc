/*
 * Sorts addresses and paths into local files, Qt resources and loopback http(s) sources, and
 * decodes pictures through OpenedPicture. The bytes are vetted first, a reader is readied on the
 * vetted result, and only then is the reader's header size checked and the picture read. OpenFile
 * or OpenBytes must succeed before WithinBounds or Read, since they are what ready the reader
 * those two use.
 */
#include "host/qtkit/local_source.h"

#include <QHostAddress>

#include "vetting/picture_file.h"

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
  // setAddress fails on any name, so only literal addresses ever reach isLoopback.
  return address.setAddress(host) && address.isLoopback();
}

Source Local(const QString& path) {
  Source source;
  // An empty path stays kRefused.
  if (path.isEmpty()) return source;
  source.kind = Source::kLocal;
  source.path = path;
  return source;
}

}  // namespace

Source ClassifyLocalPath(const QString& text) {
  if (text.startsWith(QLatin1String(":/"))) return Local(text);
  if (text.startsWith(QLatin1String("qrc:"))) {
    // Example: "qrc:images/a.png" has the path "images/a.png", which becomes ":/images/a.png"
    // below.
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
  // In StrictMode a malformed http(s) address parses as invalid, and it is then refused.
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

QImage DecodeImage(const QByteArray& bytes, QString* failure) {
  OpenedPicture picture;
  return picture.OpenBytes(bytes, failure) ? picture.Read(failure) : QImage();
}

QImage DecodeImageFile(const QString& path, QString* failure) {
  OpenedPicture picture;
  return picture.OpenFile(path, failure) ? picture.Read(failure) : QImage();
}

bool ReadLocalFile(const QString& path, QByteArray* bytes, QString* failure) {
  return vetting::ReadRegularFile(path, kMaxFetchBytes, bytes, failure);
}

bool OpenedPicture::OpenFile(const QString& path, QString* failure) {
  QByteArray bytes;
  return ReadLocalFile(path, &bytes, failure) && OpenBytes(bytes, failure);
}

bool OpenedPicture::OpenBytes(const QByteArray& bytes, QString* failure) {
  if (!vetting::VetPicture(bytes, &vetted_, failure)) return false;
  vetting::OpenVettedReader(vetted_, &buffer_, &reader_);
  return true;
}

bool OpenedPicture::WithinBounds(QString* failure) {
  return vetting::PictureSizeFits(reader_.size(), failure);
}

QImage OpenedPicture::Read(QString* failure) {
  // The reader's own header is checked before read() takes any pixel memory.
  if (!WithinBounds(failure)) return QImage();
  QImage image = reader_.read();
  // read() gives no reason, so any null image is reported the same way.
  if (image.isNull() && failure) *failure = QStringLiteral("not a picture");
  return image;
}

}  // namespace qtkit
}  // namespace host
