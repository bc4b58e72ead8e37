// One pass over the bytes of a picture from outside before any Qt reader
// sees them. The header's size bounds the pixels a reader allocates, but
// not the work it does on the way: a PNG's compressed texts are inflated
// while its header is read and its image data drained to their end, a
// progressive JPEG is walked block by block once per scan, and every GIF
// LZW code is expanded to its whole string whatever the frame and the
// logical screen clip of it. The pass walks the file's structure by its
// lengths, inflates a PNG's image data and walks a GIF's codes, counting
// only (nothing is kept or drawn), and refuses what would make a reader do
// more than a plain picture of the largest size: a work budget, whose
// numbers follow.
//
// The module and the stand-in's kit both show pictures from outside and
// neither may include the other, so the rule lives here, once, in a library
// of its own that depends on Qt, zlib and the C library only. Each links its
// own copy, with hidden symbols, so the two copies in one process never
// stand in for each other.
#ifndef VETTING_PICTURE_VETTING_H_
#define VETTING_PICTURE_VETTING_H_

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

namespace vetting {

// Larger pictures are refused: 64 MB of pixels at most.
inline constexpr qint64 kMaxImagePixels = 4096LL * 4096LL;
inline constexpr int kMaxImageSide = 16384;
// The download limit: a larger picture file is refused before it is read.
inline constexpr qint64 kMaxPictureBytes = 8LL * 1024 * 1024;
// Ancillary PNG chunks besides its texts and an APNG's frame chunks (both
// dropped: its first frame is what shows).
inline constexpr int kMaxPngAncillaryChunks = 64;
// A PNG's image data inflate to its rows' bytes, each row a filter byte
// and its samples, in one pass or Adam7's seven. The work budget is the
// rows of a 4096 x 4096 picture of 8-bit RGBA, the most a plain picture
// within the bounds holds. A byte of 16-bit or interlaced rows costs the
// reader about what a byte of plain rows does (the bench holds them), so
// they count by their bytes: a 16-bit RGBA picture passes up to about
// 2896 x 2896, an interlaced 8-bit RGBA one up to 4095 x 4095.
inline constexpr qint64 kMaxPngRowBytes = 4096LL * (1 + 4096 * 4);
// The reader inflates a little past the rows (the stream's own end) and
// no more: more than this past them is refused.
inline constexpr qint64 PngImageDataSlack(qint64 row_bytes) { return row_bytes / 100 + 1024; }
inline constexpr int kMaxPngIdatChunks = 8192;
inline constexpr int kMaxJpegScans = 100;
// The blocks a JPEG's scans may walk in all: the reader walks every block
// of the components a scan names, however few bytes the scan holds. Sixteen
// times one 4096 x 4096 component's 512 x 512 blocks.
inline constexpr qint64 kMaxJpegScanBlocks = 16LL * 512 * 512;
// The segments the JPEG reader keeps, APP1 (Exif, XMP) and APP2 (ICC
// profiles), each appended to its list by walking the whole list: 40 000
// empty ones take it seconds. Comments, kept the same way, are dropped. An
// honest picture has a few: Exif, XMP, a profile in one or a few segments.
inline constexpr int kMaxJpegSavedSegments = 64;
// What all of a GIF's frames may cost together, each counted at its
// screen's area.
inline constexpr qint64 kMaxGifFramePixels = 8 * kMaxImagePixels;
// A frame's LZW codes may give its area's pixels and one table's worth
// more; the reader expands every code, also past the frame's last pixel.
inline constexpr qint64 kGifFrameSlackPixels = 4096;
// The LZW minimum code sizes the format allows; the reader counts a frame
// of another size but cannot decode it.
inline constexpr int kMinGifCodeSize = 2;
inline constexpr int kMaxGifCodeSize = 8;

struct VettedPicture {
  // "png", "jpeg" or "gif": the reader the content names.
  QByteArray format;
  // What the reader is given: the picture as it came, without a PNG's text
  // chunks, a JPEG's comments and what follows the picture's end.
  QByteArray bytes;
  // The header's size (a GIF's logical screen).
  QSize size;
};

// True when a picture of that size may be decoded: not empty, no side over
// kMaxImageSide, at most kMaxImagePixels.
bool PictureSizeWithinBounds(const QSize& size);
// The same rule, false with why in *failure when given: "not a picture"
// when empty, "picture too large" when over the bounds.
bool PictureSizeFits(const QSize& size, QString* failure);

// False, with why in *failure when given ("not a picture", "picture too
// large"), when bytes hold no PNG, JPEG or GIF, one whose structure runs
// past its end, or one that asks for more than the bounds above.
bool VetPicture(const QByteArray& bytes, VettedPicture* vetted, QString* failure);

// Readies reader on buffer, which is given the bytes the vetting handed on,
// with the reader the content names and no other, on the name or on the
// content.
void OpenVettedReader(const VettedPicture& vetted, QBuffer* buffer, QImageReader* reader);

// The picture, vetted and decoded by the reader its content names and no
// other, within the bounds; null when refused or unreadable. A file is
// read as ReadRegularFile reads it (vetting/picture_file.h): from a regular
// file only, opened once, and not at all when it holds more than
// kMaxPictureBytes.
QImage DecodePicture(const QByteArray& bytes);
QImage DecodePictureFile(const QString& path);

}  // namespace vetting

#endif  // VETTING_PICTURE_VETTING_H_
