#include "host/qtkit/decoded_picture_cache.h"

#include <QByteArray>
#include <QCoreApplication>

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include "host/common/download_control.h"
#include "host/common/run_observer.h"
#include "host/common/ui_thread.h"
#include "host/qtkit/local_source.h"
#include "host/qtkit/recent_cache.h"
#include "vetting/picture_file.h"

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
  int ahead = 0;
  // Bumped when the cache is forgotten.
  unsigned generation = 0;
};

Cache& TheCache() {
  static auto* cache = new Cache();
  return *cache;
}

bool Keepable(const QByteArray& bytes) {
  return !bytes.isEmpty() && bytes.size() <= kMaxKeptFileBytes;
}

const Entry* Kept(Cache& cache, const QByteArray& bytes) {
  // Newest last: a picture in use stays.
  return cache.entries.Find([&](const Entry& entry) { return entry.bytes == bytes; });
}

void Keep(Cache& cache, QByteArray bytes, const QImage& image) {
  // Failures are not kept: their bytes may be half written.
  if (!image.isNull()) cache.entries.Keep({std::move(bytes), image}, image.sizeInBytes());
}

// A picture decoded ahead, handed back to the UI thread to be kept.
struct DecodedAhead {
  unsigned generation = 0;
  QByteArray bytes;
  QImage image;

  void operator()() {
    const ScopedRun run(RunObserver::Source::kPostedTask, typeid(DecodedAhead));
    Cache& cache = TheCache();
    if (generation != cache.generation) return;
    // Shown meanwhile, it was decoded then.
    if (Kept(cache, bytes)) return;
    ++cache.ahead;
    Keep(cache, std::move(bytes), image);
  }
};

}  // namespace

void DecodeImageFileAhead(const QString& path) {
  const unsigned generation = TheCache().generation;
  host::ui_thread::RunOffUiThread([path, generation]() -> std::function<void()> {
    DecodedAhead decoded;
    decoded.generation = generation;
    if (!vetting::ReadRegularFile(path, kMaxKeptFileBytes, &decoded.bytes, nullptr) ||
        !Keepable(decoded.bytes))
      return nullptr;
    decoded.image = DecodeImage(decoded.bytes, nullptr);
    if (decoded.image.isNull()) return nullptr;
    return decoded;
  });
}

namespace {

// Every file the module has downloaded: the module named it when it asked
// for it, and a picture it downloads is one it means to show.
void DecodeDownloadsAhead() {
  host::download::SetFileWrittenHook(
      [](const std::string& path) { DecodeImageFileAhead(QString::fromStdString(path)); });
}

Q_COREAPP_STARTUP_FUNCTION(DecodeDownloadsAhead)

}  // namespace

QImage DecodeImageFileOnce(const QString& path, QString* failure) {
  Cache& cache = TheCache();
  // Read once: the bytes looked up are the bytes decoded.
  QByteArray bytes;
  if (!ReadLocalFile(path, &bytes, failure)) {
    ++cache.decodes;
    return QImage();
  }
  if (!Keepable(bytes)) {
    ++cache.decodes;
    return DecodeImage(bytes, failure);
  }
  if (const Entry* kept = Kept(cache, bytes)) return kept->image;
  ++cache.decodes;
  const QImage image = DecodeImage(bytes, failure);
  Keep(cache, std::move(bytes), image);
  return image;
}

DecodedPictureCacheState DecodedPictureCache() {
  const Cache& cache = TheCache();
  DecodedPictureCacheState state;
  state.entries = static_cast<int>(cache.entries.size());
  state.bytes = cache.entries.bytes();
  state.decodes = cache.decodes;
  state.ahead = cache.ahead;
  return state;
}

void ForgetDecodedPictures() {
  Cache& cache = TheCache();
  cache.entries.Clear();
  cache.decodes = 0;
  cache.ahead = 0;
  ++cache.generation;
}

}  // namespace qtkit
}  // namespace host
