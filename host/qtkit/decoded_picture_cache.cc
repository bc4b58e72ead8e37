#include "host/qtkit/decoded_picture_cache.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <utility>

#include "host/qtkit/local_source.h"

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
  std::deque<Entry> entries;
  qint64 bytes = 0;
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

void Keep(Cache* cache, QByteArray bytes, const QImage& image) {
  const qint64 size = image.sizeInBytes();
  if (size > kDecodedPictureCacheBytes) return;
  while (!cache->entries.empty() &&
         (static_cast<int>(cache->entries.size()) >= kDecodedPictureCacheEntries ||
          cache->bytes + size > kDecodedPictureCacheBytes)) {
    cache->bytes -= cache->entries.front().image.sizeInBytes();
    cache->entries.pop_front();
  }
  cache->entries.push_back({std::move(bytes), image});
  cache->bytes += size;
}

}  // namespace

QImage DecodeImageFileOnce(const QString& path, QString* failure) {
  Cache& cache = TheCache();
  QByteArray bytes;
  if (!QFileInfo(path).isFile() || !ReadSmallFile(path, &bytes)) {
    ++cache.decodes;
    return DecodeImageFile(path, failure);
  }
  for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
    if (it->bytes != bytes) continue;
    // Newest last: a picture in use stays.
    Entry entry = std::move(*it);
    cache.entries.erase(it);
    cache.entries.push_back(std::move(entry));
    return cache.entries.back().image;
  }
  ++cache.decodes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const QImage image = DecodeImage(&buffer, failure);
  buffer.close();
  // Failures are not kept: their bytes may be half written.
  if (!image.isNull()) Keep(&cache, std::move(bytes), image);
  return image;
}

DecodedPictureCacheState DecodedPictureCache() {
  const Cache& cache = TheCache();
  DecodedPictureCacheState state;
  state.entries = static_cast<int>(cache.entries.size());
  state.bytes = cache.bytes;
  state.decodes = cache.decodes;
  return state;
}

}  // namespace qtkit
}  // namespace host
