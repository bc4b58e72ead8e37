#include "advertisements/module/picture_decode_ahead.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include <QThread>
#include <QThreadPool>

#include "advertisements/module/picture_vetting.h"

namespace advertisements {
namespace {

struct Decode {
  explicit Decode(const QString& file) : path(file) {}
  const QString path;
  // Set when the picture is let go: a decode not yet begun is skipped.
  std::atomic<bool> forgotten{false};
  std::mutex mutex;
  bool ended = false;
  QImage picture;
};

struct State {
  // The module's own, never the host's: its threads run the library's code
  // and must be gone before the library is.
  QThreadPool* pool = nullptr;
  std::shared_ptr<Decode> held;
};

State& Decodes() {
  static State state;
  return state;
}

void Forget(State& state) {
  if (!state.held) return;
  state.held->forgotten = true;
  state.held.reset();
}

}  // namespace

void DecodePictureAhead(const QString& path) {
  State& state = Decodes();
  if (path.isEmpty() || (state.held && state.held->path == path)) return;
  Forget(state);
  auto decode = std::make_shared<Decode>(path);
  state.held = decode;
  if (!state.pool) {
    state.pool = new QThreadPool;
    // One at a time: a picture let go is skipped, not raced. The thread
    // ends with its decode, so that the module's end has none to stop.
    state.pool->setMaxThreadCount(1);
    state.pool->setExpiryTimeout(0);
  }
  state.pool->start([decode] {
    // Never ahead of the UI thread for its core.
    QThread::currentThread()->setPriority(QThread::IdlePriority);
    QImage picture = decode->forgotten ? QImage() : DecodePictureFile(decode->path);
    std::lock_guard<std::mutex> lock(decode->mutex);
    decode->picture = std::move(picture);
    decode->ended = true;
  });
}

QImage TakePictureDecodedAhead(const QString& path) {
  State& state = Decodes();
  std::shared_ptr<Decode> decode = std::move(state.held);
  state.held.reset();
  if (!decode || decode->path != path) {
    if (decode) decode->forgotten = true;
    return DecodePictureFile(path);
  }
  {
    std::lock_guard<std::mutex> lock(decode->mutex);
    if (decode->ended) return std::move(decode->picture);
  }
  // Not done yet (a machine too busy to give the worker its turn): decoded
  // now, as it would be without the worker, never waited for.
  decode->forgotten = true;
  return DecodePictureFile(path);
}

void ForgetPictureDecodedAhead() { Forget(Decodes()); }

void EndPictureDecodes() {
  State& state = Decodes();
  Forget(state);
  if (!state.pool) return;
  state.pool->waitForDone();
  delete state.pool;
  state.pool = nullptr;
}

}  // namespace advertisements
