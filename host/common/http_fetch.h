// One HTTP GET for the stand-in download service, over a socket on the UI
// thread. The stand-in reaches loopback addresses only, so it needs no
// network thread, no proxy and no name lookup: nothing of a fetch outlives
// its owner, even when the application goes in the middle of it.
#ifndef HOST_COMMON_HTTP_FETCH_H_
#define HOST_COMMON_HTTP_FETCH_H_

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;

namespace host {
namespace download {

class HttpFetch {
 public:
  // The object name of a fetch's socket.
  static constexpr char kSocketName[] = "http_fetch";

  // Bytes of the body as they arrive.
  using BodyCallback = std::function<void(const QByteArray& bytes)>;
  // Once: kDownloadOk when the whole body arrived with a 2xx status,
  // kDownloadHttpError for any other status (redirects are not followed),
  // kDownloadNetworkError when no complete answer came, kDownloadTimedOut
  // when none came within the fetch timeout (download_control.h) or the
  // body passed its limit. It must not destroy the fetch.
  using EndCallback = std::function<void(int32_t code)>;

  // `url` is http or https with a literal address for its host.
  HttpFetch(QUrl url, BodyCallback on_body, EndCallback on_end);
  HttpFetch(const HttpFetch&) = delete;
  HttpFetch& operator=(const HttpFetch&) = delete;
  // Closes the connection; the callbacks are not called any more.
  ~HttpFetch();

  // Before Start: the body may be at most `max_bytes` (a negative value:
  // no limit, the default). An answer that announces more ends the fetch
  // before any of its body is given, and a body that passes it ends the
  // fetch with no more than that given; both as a transfer cut short for
  // its time ends.
  void LimitBody(qint64 max_bytes);
  // Whether the fetch ended for passing that limit.
  bool passed_limit() const { return passed_limit_; }

  // The callbacks come from the event loop, though an address that cannot
  // be connected to at all may end the fetch inside this call.
  void Start();

 private:
  enum class ChunkState { kSize, kData, kDataEnd };

  void SendRequest();
  void Read();
  void Closed();
  bool ReadHead();
  void ReadBody(const QByteArray& bytes);
  void ReadChunks();
  void Give(const QByteArray& bytes);
  void End(int32_t code);

  QUrl url_;
  BodyCallback on_body_;
  EndCallback on_end_;
  std::unique_ptr<QTcpSocket> socket_;
  // Real time, not the host clock's.
  std::unique_ptr<QTimer> timeout_;
  QByteArray head_;
  bool in_body_ = false;
  bool ended_ = false;
  // -1 when the body runs until the connection closes.
  qint64 content_length_ = -1;
  qint64 received_ = 0;
  // -1: no limit.
  qint64 max_body_ = -1;
  qint64 given_ = 0;
  bool passed_limit_ = false;
  bool chunked_ = false;
  ChunkState chunk_state_ = ChunkState::kSize;
  qint64 chunk_left_ = 0;
  QByteArray chunk_buffer_;
};

}  // namespace download
}  // namespace host

#endif  // HOST_COMMON_HTTP_FETCH_H_
