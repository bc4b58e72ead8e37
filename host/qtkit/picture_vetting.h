// One pass over the bytes of a picture from outside before any Qt reader
// sees them. The header's size bounds the pixels a reader allocates, but
// not the work it does on the way: a PNG's compressed texts are inflated
// while its header is read, a progressive JPEG is walked block by block
// once per scan, and a GIF's frames are decoded whole whatever the logical
// screen clips of them. The pass walks the file's structure by its lengths
// (nothing is inflated or decoded) and refuses what would make a reader do
// far more than the picture shows.
//
// Twin: advertisements/module/picture_vetting.h is the module's own copy
// (the module cannot include host/). Both hold the same rule with the same
// numbers; tests/qtview/picture_vetting_test.cc runs one table against both.
#ifndef HOST_QTKIT_PICTURE_VETTING_H_
#define HOST_QTKIT_PICTURE_VETTING_H_

#include <QByteArray>
#include <QSize>
#include <QString>

namespace host {
namespace qtkit {

// Larger pictures are refused: 64 MB of pixels at most.
inline constexpr qint64 kMaxImagePixels = 4096LL * 4096LL;
inline constexpr int kMaxImageSide = 16384;
// The download limit: a larger picture file is refused before it is read.
inline constexpr qint64 kMaxPictureBytes = 8LL * 1024 * 1024;
// Ancillary PNG chunks besides its texts (dropped) and an APNG's frame
// chunks (its first frame is what shows).
inline constexpr int kMaxPngAncillaryChunks = 64;
inline constexpr int kMaxJpegScans = 100;
// What all of a GIF's frames may cost together, each counted at its
// screen's area.
inline constexpr qint64 kMaxGifFramePixels = 8 * kMaxImagePixels;

struct VettedPicture {
  // "png", "jpeg" or "gif": the reader the content names.
  QByteArray format;
  // What the reader is given: the picture as it came, without a PNG's text
  // chunks and without what follows the picture's end.
  QByteArray bytes;
  // The header's size (a GIF's logical screen).
  QSize size;
};

// True when a picture of that size may be decoded: not empty, no side over
// kMaxImageSide, at most kMaxImagePixels.
bool PictureSizeWithinBounds(const QSize& size);

// False, with why in *failure when given ("not a picture", "picture too
// large"), when bytes hold no PNG, JPEG or GIF, one whose structure runs
// past its end, or one that asks for more than the bounds above.
bool VetPicture(const QByteArray& bytes, VettedPicture* vetted, QString* failure);

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_PICTURE_VETTING_H_
