// Pictures of local files and resources, decoded once per content: a view
// shown again, or a package unpacked again elsewhere, shows the same bytes
// without decoding them again. A file rewritten in place is new content and
// is decoded anew. UI thread only (a decode ahead runs on Qt's thread pool
// and hands its picture back to the UI thread).
#ifndef HOST_QTKIT_DECODED_PICTURE_CACHE_H_
#define HOST_QTKIT_DECODED_PICTURE_CACHE_H_

#include <QImage>
#include <QString>

namespace host {
namespace qtkit {

// As DecodeImageFile, with the same failures.
QImage DecodeImageFileOnce(const QString& path, QString* failure);

// Reads and decodes the file off the UI thread and keeps the picture, so
// that DecodeImageFileOnce finds it decoded when the file is shown: the kit
// does it for every file the module has downloaded, once it is written.
// Files the cache would not keep are left to be decoded when shown.
void DecodeImageFileAhead(const QString& path);

// Pictures kept, newest last; they hold at most this many bytes of pixels.
inline constexpr int kDecodedPictureCacheEntries = 16;
inline constexpr qint64 kDecodedPictureCacheBytes = 8LL * 1024 * 1024;

// What the cache holds (entries and pixel bytes), its decodes on the UI
// thread so far, and the pictures decoded ahead and kept.
struct DecodedPictureCacheState {
  int entries = 0;
  qint64 bytes = 0;
  int decodes = 0;
  int ahead = 0;
};
DecodedPictureCacheState DecodedPictureCache();

// Back to a fresh process's cache: nothing kept, no counts, and what a
// decode ahead under way hands back is dropped.
void ForgetDecodedPictures();

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_DECODED_PICTURE_CACHE_H_
