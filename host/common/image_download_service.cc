// The stand-in image download service. Every download keeps one record,
// keyed by an id that is never reused, from its start until its completion
// is delivered or dropped; posted work looks its download up by id, so
// work that outlives its record (delegate removed, Reset) does nothing.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/base/observer_list.h"
#include "host/common/common_log.h"
#include "host/common/download_control.h"
#include "host/common/http_fetch.h"
#include "host/common/ui_thread.h"
#include "host/common/unload_sweep.h"
#include "zorvansdk/image_download_service.h"
#include "zorvansdk/utils/service.h"

namespace host {
namespace download {
namespace {

using zorvansdk::IImageDownloadService;
using DownloadDelegate = IImageDownloadService::DownloadDelegate;


std::string Text(const char* text) { return text ? text : ""; }

bool IsLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  // Only literal addresses count: a name is never looked up.
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

struct Source {
  enum Kind { kNone, kHttp };
  Kind kind = kNone;
  int32_t refusal = kDownloadUnsupportedAddress;
  QUrl url;
};

Source Classify(const std::string& text) {
  Source source;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (text.empty() || !url.isValid() || url.isRelative()) return source;
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) return source;
    if (!IsLoopbackHost(url.host())) {
      source.refusal = kDownloadHostRefused;
      return source;
    }
    source.url = url;
    // The name would go to the resolver; its address does not.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) ==
        0) {
      source.url.setHost(QStringLiteral("127.0.0.1"));
    }
    source.kind = Source::kHttp;
    return source;
  }
  // Anything else, file: included, is refused: a backend answer must not
  // be able to copy a local file into the advertisement directory.
  return source;
}

// Writes into a temporary file beside the save path and moves it there only
// when every byte arrived and matched, so the save path never holds part of
// a file.
class FileSink {
 public:
  explicit FileSink(const std::string& save_path)
      : file_(QString::fromStdString(save_path)),
        hash_(QCryptographicHash::Md5) {
    file_.setDirectWriteFallback(false);
    ok_ = !save_path.empty() && file_.open(QIODevice::WriteOnly);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() { Cancel(); }

  bool ok() const { return ok_; }

  void Write(const QByteArray& bytes) {
    if (!ok_ || bytes.isEmpty()) return;
    hash_.addData(bytes);
    size_ += bytes.size();
    if (file_.write(bytes) != bytes.size()) ok_ = false;
  }

  int32_t Finish(const std::string& md5) {
    if (!ok_) return Fail(kDownloadWriteFailed);
    if (size_ == 0) return Fail(kDownloadEmptyContent);
    if (!md5.empty() &&
        hash_.result().toHex() != QByteArray::fromStdString(md5).toLower()) {
      return Fail(kDownloadMd5Mismatch);
    }
    if (!file_.commit()) return kDownloadWriteFailed;
    return kDownloadOk;
  }

  int32_t Fail(int32_t code) {
    Cancel();
    return code;
  }

 private:
  void Cancel() {
    if (!file_.isOpen()) return;
    file_.cancelWriting();
    file_.commit();  // Discards the temporary file.
  }

  QSaveFile file_;
  QCryptographicHash hash_;
  qint64 size_ = 0;
  bool ok_ = false;
};

struct Download {
  enum State { kHeld, kRunning, kDelivering };
  DownloadRecord record;
  DownloadDelegate* delegate = nullptr;
  // The starter's: the delegate is its code.
  unload::Owner owner = unload::Owner::kHost;
  State state = kRunning;
  // Both only while a network fetch runs; the fetch writes into the sink.
  std::unique_ptr<FileSink> sink;
  std::unique_ptr<HttpFetch> fetch;
};

void AbandonEverything();

class ImageDownloadService : public IImageDownloadService {
 public:
  int32_t StartImageDownload(const char* url, const char* save_path,
                             const char* md5, int32_t priority,
                             DownloadDelegate* delegate,
                             int32_t flags) override {
    if (!delegate || !QCoreApplication::instance()) return 0;
    if (refuse_next_ > 0) {
      --refuse_next_;
      return 0;
    }
    WatchApplication();
    const int64_t id = next_id_++;
    auto download = std::make_unique<Download>();
    download->record = {id,       Text(url), Text(save_path),
                        Text(md5), priority, flags};
    download->delegate = delegate;
    download->owner = unload::OwnerOfCaller();
    const DownloadRecord record = download->record;
    downloads_[id] = std::move(download);
    started_.push_back(record);
    Notify({DownloadEvent::kStarted, record, kDownloadOk});
    // The observer may have reset the service.
    if (!Find(id)) return static_cast<int32_t>(id);

    if (manual_) {
      Find(id)->state = Download::kHeld;
      return static_cast<int32_t>(id);
    }
    const Source source = Classify(record.url);
    switch (source.kind) {
      case Source::kNone:
        ZV_HOST_LOG(4, "download refused: " + record.url);
        Finish(id, source.refusal);
        break;
      case Source::kHttp:
        Fetch(id, source.url);
        break;
    }
    return static_cast<int32_t>(id);
  }

  void RemoveDownloadDelegate(DownloadDelegate* delegate) override {
    std::vector<int64_t> ids;
    for (const auto& entry : downloads_) {
      if (entry.second->delegate == delegate) ids.push_back(entry.first);
    }
    for (int64_t id : ids) Drop(id);
  }

  bool Complete(int64_t id, int32_t code) {
    Download* download = Find(id);
    if (!download || download->state != Download::kHeld) return false;
    Finish(id, code);
    return true;
  }

  std::vector<DownloadRecord> Held() const {
    std::vector<DownloadRecord> held;
    for (const auto& entry : downloads_) {
      if (entry.second->state == Download::kHeld) {
        held.push_back(entry.second->record);
      }
    }
    return held;
  }

  size_t InFlight() const { return downloads_.size(); }
  std::vector<DownloadRecord> Started() const { return started_; }
  void ClearStarted() { started_.clear(); }
  void SetManual(bool manual) { manual_ = manual; }
  void SetFileWrittenHook(std::function<void(const std::string&)> hook) {
    file_written_ = std::move(hook);
  }
  bool manual() const { return manual_; }
  ObserverList<DownloadEvent>& observers() { return observers_; }

  size_t AbandonAll() {
    return AbandonIf([](const Download&) { return true; });
  }
  size_t AbandonModules() { return AbandonIf(&OfModule); }
  size_t CountModules() const {
    size_t count = 0;
    for (const auto& entry : downloads_) count += OfModule(*entry.second) ? 1 : 0;
    return count;
  }

  void Reset() {
    AbandonAll();
    started_.clear();
    observers_.Clear();
    manual_ = false;
    refuse_next_ = 0;
  }

  void RefuseNext(size_t count) { refuse_next_ = count; }

 private:
  void WatchApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (watched_app_ == app) return;
    watched_app_ = app;
    // Runs among the first in the application's destructor, while sockets
    // can still be closed and temporary files removed; nothing could be
    // delivered afterwards anyway.
    host::ui_thread::AddPostRoutine(&AbandonEverything);
  }

  Download* Find(int64_t id) {
    auto it = downloads_.find(id);
    return it == downloads_.end() ? nullptr : it->second.get();
  }

  void Notify(const DownloadEvent& event) { observers_.Notify(event); }

  static bool OfModule(const Download& download) {
    return download.owner == unload::Owner::kModule;
  }

  // Abandons every download `abandon` picks, told to nobody.
  template <class Pick>
  size_t AbandonIf(Pick abandon) {
    std::vector<int64_t> ids;
    for (const auto& entry : downloads_) {
      if (abandon(*entry.second)) ids.push_back(entry.first);
    }
    for (int64_t id : ids) Abandon(id);
    return ids.size();
  }

  // Forgets the download, stopping whatever it still does.
  std::unique_ptr<Download> Abandon(int64_t id) {
    auto it = downloads_.find(id);
    if (it == downloads_.end()) return nullptr;
    std::unique_ptr<Download> download = std::move(it->second);
    downloads_.erase(it);
    download->fetch.reset();
    download->sink.reset();
    return download;
  }

  void Drop(int64_t id) {
    std::unique_ptr<Download> download = Abandon(id);
    if (download) Notify({DownloadEvent::kDropped, download->record, 0});
  }

  // The one way a completion leaves: on a later turn, to a delegate that is
  // still attached then. The delegate's owner's, whatever work ends it.
  void Finish(int64_t id, int32_t code) {
    Download* download = Find(id);
    if (!download) return;
    download->state = Download::kDelivering;
    if (!host::ui_thread::PostTask([this, id, code] { Deliver(id, code); },
                                   download->owner))
      Drop(id);
  }

  void Deliver(int64_t id, int32_t code) {
    std::unique_ptr<Download> download = Abandon(id);
    if (!download) return;
    Notify({DownloadEvent::kCompleted, download->record, code});
    download->delegate->OnImageDownloadComplete(
        code, download->record.url.c_str(),
        download->record.save_path.c_str());
  }

  void Fetch(int64_t id, const QUrl& url) {
    Download* download = Find(id);
    download->sink = std::make_unique<FileSink>(download->record.save_path);
    if (!download->sink->ok()) {
      download->sink.reset();
      Finish(id, kDownloadWriteFailed);
      return;
    }
    FileSink* sink = download->sink.get();
    download->fetch = std::make_unique<HttpFetch>(
        url, [sink](const QByteArray& bytes) { sink->Write(bytes); },
        [this, id](int32_t code) { EndFetch(id, code); });
    download->fetch->LimitBody(kMaxDownloadBytes);
    download->fetch->Start();
  }

  // Runs inside the fetch's own handling, so the fetch stays until the
  // delivery.
  void EndFetch(int64_t id, int32_t fetch_code) {
    Download* download = Find(id);
    if (!download || !download->sink) return;
    const int32_t code = fetch_code == kDownloadOk
                             ? download->sink->Finish(download->record.md5)
                             : download->sink->Fail(fetch_code);
    download->sink.reset();
    if (code != kDownloadOk) {
      ZV_HOST_LOG(4, "download failed, code " + std::to_string(code) + ": " +
                         download->record.url);
    } else if (file_written_) {
      file_written_(download->record.save_path);
    }
    Finish(id, code);
  }

  std::map<int64_t, std::unique_ptr<Download>> downloads_;
  std::vector<DownloadRecord> started_;
  ObserverList<DownloadEvent> observers_;
  std::function<void(const std::string&)> file_written_;
  QPointer<QCoreApplication> watched_app_;
  int64_t next_id_ = 1;
  size_t refuse_next_ = 0;
  bool manual_ = false;
};

ImageDownloadService& Service() {
  static auto* service = new ImageDownloadService();
  return *service;
}

void AbandonEverything() { Service().AbandonAll(); }

[[maybe_unused]] const bool g_swept =
    unload::JoinSweep({"download", "downloads", 40, [] { return Service().AbandonModules(); },
                       [] { return Service().CountModules(); }});

std::atomic<bool> g_available{true};

}  // namespace

void SetManualMode(bool manual) { Service().SetManual(manual); }
bool IsManualMode() { return Service().manual(); }
std::vector<DownloadRecord> Pending() { return Service().Held(); }
bool Complete(int64_t id, int32_t code) { return Service().Complete(id, code); }

size_t CompleteAll(int32_t code) {
  size_t completed = 0;
  for (const DownloadRecord& record : Service().Held()) {
    if (Service().Complete(record.id, code)) ++completed;
  }
  return completed;
}

std::vector<DownloadRecord> StartedDownloads() { return Service().Started(); }
void ClearStartedDownloads() { Service().ClearStarted(); }
size_t InFlightCount() { return Service().InFlight(); }

void SetObserver(std::function<void(const DownloadEvent&)> observer) {
  Service().observers().Set(std::move(observer));
}

ObserverId AddObserver(std::function<void(const DownloadEvent&)> observer) {
  return Service().observers().Add(std::move(observer));
}

void RemoveObserver(ObserverId id) { Service().observers().Remove(id); }

void SetFileWrittenHook(std::function<void(const std::string& save_path)> hook) {
  Service().SetFileWrittenHook(std::move(hook));
}

void RefuseNextStarts(size_t count) { Service().RefuseNext(count); }

void SetServiceAvailable(bool available) { g_available = available; }

void Reset() {
  Service().Reset();
  g_available = true;
  SetFetchTimeoutMs(kDefaultFetchTimeoutMs);
}

}  // namespace download
}  // namespace host

namespace zorvansdk {
namespace utils {
namespace service {

IImageDownloadService* GetImageDownloadService() {
  if (!host::download::g_available) return nullptr;
  return &host::download::Service();
}

}  // namespace service
}  // namespace utils
}  // namespace zorvansdk
