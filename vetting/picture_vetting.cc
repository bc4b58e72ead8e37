/*
 * Picks one format's walk by the leading signature and checks the header size the walk recorded,
 * so that DecodePicture only hands a Qt reader bytes that passed. The reader is then pinned to
 * that format, given the kept bytes, and its own size is bounded before it reads.
 * DecodePictureFile adds the byte-limited file read in front.
 */
#include "vetting/picture_vetting.h"

#include "vetting/format_vetting.h"
#include "vetting/picture_file.h"

namespace vetting {

using internal::Refuse;

bool PictureSizeWithinBounds(const QSize& size) {
  return size.isValid() && !size.isEmpty() && size.width() <= kMaxImageSide &&
         size.height() <= kMaxImageSide &&
         static_cast<qint64>(size.width()) * size.height() <= kMaxImagePixels;
}

bool PictureSizeFits(const QSize& size, QString* failure) {
  if (size.isEmpty()) return Refuse(failure, "not a picture");
  if (!PictureSizeWithinBounds(size)) return Refuse(failure, "picture too large");
  return true;
}

bool VetPicture(const QByteArray& bytes, VettedPicture* vetted, QString* failure) {
  *vetted = VettedPicture();
  // The byte limit is checked before any walk runs.
  if (bytes.size() > kMaxPictureBytes) return Refuse(failure, "too large");
  bool passed = false;
  if (bytes.startsWith(
          QByteArray::fromRawData(internal::kPngSignature, internal::kPngSignatureSize))) {
    vetted->format = QByteArrayLiteral("png");
    passed = internal::VetPng(bytes, vetted, failure);
  } else if (bytes.startsWith("\xFF\xD8\xFF")) {
    vetted->format = QByteArrayLiteral("jpeg");
    passed = internal::VetJpeg(bytes, vetted, failure);
  } else if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
    vetted->format = QByteArrayLiteral("gif");
    passed = internal::VetGif(bytes, vetted, failure);
  } else {
    return Refuse(failure, "not a picture");
  }
  // The JPEG walk records its frame size without bounding it, so each format's size is bounded
  // here.
  if (passed) passed = PictureSizeFits(vetted->size, failure);
  if (!passed) *vetted = VettedPicture();
  return passed;
}

void OpenVettedReader(const VettedPicture& vetted, QBuffer* buffer, QImageReader* reader) {
  buffer->setData(vetted.bytes);
  buffer->open(QIODevice::ReadOnly);
  // With no format to detect, Qt tries neither the name's reader nor any
  // other reader on the content.
  reader->setDevice(buffer);
  reader->setFormat(vetted.format);
  reader->setAutoDetectImageFormat(false);
  reader->setDecideFormatFromContent(false);
}

QImage DecodePicture(const QByteArray& bytes) {
  VettedPicture vetted;
  if (!VetPicture(bytes, &vetted, nullptr)) return QImage();
  QBuffer buffer;
  QImageReader reader;
  OpenVettedReader(vetted, &buffer, &reader);
  // The reader's own idea of the size is checked too; an invalid size, when the header cannot be
  // read, refuses.
  if (!PictureSizeWithinBounds(reader.size())) return QImage();
  return reader.read();
}

QImage DecodePictureFile(const QString& path) {
  QByteArray bytes;
  if (!ReadRegularFile(path, kMaxPictureBytes, &bytes, nullptr)) return QImage();
  return DecodePicture(bytes);
}

}  // namespace vetting
