#include "host/qtkit/decoded_picture_cache.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include "host/qtkit/local_source.h"
#include "host/qtkit/recent_cache.h"

namespace host {
namespace qtkit {
namespace {

// Larger files are decoded each time: holding their bytes as a key costs
// more than it saves.
constexpr qint64 kMaxKeptFileBytes = 256 * 1024;

struct Entry {
  QByteArray bytes;
  QImage image;
};

struct Cache {
  RecentCache<Entry> entries{kDecodedPictureCacheEntries, kDecodedPictureCacheBytes};
  int decodes = 0;
};

Cache& TheCache() {
  static auto* cache = new Cache();
  return *cache;
}

bool ReadSmallFile(const QString& path, QByteArray* bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Sequential files and resources report their own size too.
  if (file.size() > kMaxKeptFileBytes) return false;
  *bytes = file.read(kMaxKeptFileBytes + 1);
  return bytes->size() <= kMaxKeptFileBytes && !bytes->isEmpty();
}

}  // namespace

QImage DecodeImageFileOnce(const QString& path, QString* failure) {
  Cache& cache = TheCache();
  QByteArray bytes;
  if (!QFileInfo(path).isFile() || !ReadSmallFile(path, &bytes)) {
    ++cache.decodes;
    return DecodeImageFile(path, failure);
  }
  // Newest last: a picture in use stays.
  if (const Entry* kept = cache.entries.Find(
          [&](const Entry& entry) { return entry.bytes == bytes; })) {
    return kept->image;
  }
  ++cache.decodes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const QImage image = DecodeImage(&buffer, failure);
  buffer.close();
  // Failures are not kept: their bytes may be half written.
  if (!image.isNull()) cache.entries.Keep({std::move(bytes), image}, image.sizeInBytes());
  return image;
}

DecodedPictureCacheState DecodedPictureCache() {
  const Cache& cache = TheCache();
  DecodedPictureCacheState state;
  state.entries = static_cast<int>(cache.entries.size());
  state.bytes = cache.entries.bytes();
  state.decodes = cache.decodes;
  return state;
}

}  // namespace qtkit
}  // namespace host
