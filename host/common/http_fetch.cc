/*
 * Performs one HTTP/1.1 GET over a raw TCP or TLS socket. Start arms a single-shot timer and
 * connects; SendRequest writes the request once connected or encrypted. Read gathers the head
 * until the blank line, ReadHead checks the status and takes Content-Length and Transfer-Encoding,
 * and ReadBody or ReadChunks hand body bytes to Give, which enforces the limit. End is the only
 * exit: it runs once, stops the timer, detaches the socket handlers, aborts the socket and calls
 * on_end_.
 */
#include "host/common/http_fetch.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "host/common/download_control.h"
#include "host/common/run_observer.h"

namespace host {
namespace download {
namespace {

// Caps both the head and a pending chunk-size line: 64 KiB without a terminator ends the fetch as
// a network error.
constexpr int kMaxHeadBytes = 64 * 1024;
constexpr char kHeadEnd[] = "\r\n\r\n";

// Shared by all fetches and read in Start, so a change affects only fetches started afterwards.
int g_timeout_ms = kDefaultFetchTimeoutMs;

}  // namespace

// Values below 1, including 0, become 1 ms.
void SetFetchTimeoutMs(int ms) { g_timeout_ms = std::max(1, ms); }

int FetchTimeoutMs() { return g_timeout_ms; }

HttpFetch::HttpFetch(QUrl url, BodyCallback on_body, EndCallback on_end)
    : url_(std::move(url)),
      on_body_(std::move(on_body)),
      on_end_(std::move(on_end)) {}

HttpFetch::~HttpFetch() {
  timeout_.reset();
  if (!socket_) return;
  // abort() may signal at once; our handlers must not hear it.
  QObject::disconnect(socket_.get(), nullptr, socket_.get(), nullptr);
  socket_->abort();
}

// Every negative value is stored as -1, meaning no limit.
void HttpFetch::LimitBody(qint64 max_bytes) { max_body_ = max_bytes < 0 ? -1 : max_bytes; }

void HttpFetch::Start() {
  // Opening the connection is the stand-in's network, which a real host
  // runs off the UI thread: no part of the run that asked for the fetch.
  const ScopedStandInWork network;
  // The timer exists before the socket because End stops it, and End may run as soon as the
  // connection attempt begins.
  timeout_ = std::make_unique<QTimer>();
  timeout_->setSingleShot(true);
  // A coarse timer may fire a twentieth early.
  timeout_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timeout_.get(), &QTimer::timeout, timeout_.get(),
                   [this] { End(kDownloadTimedOut); });
  timeout_->start(g_timeout_ms);
  // Without an explicit port, https uses 443 and http uses 80.
  const bool tls = url_.scheme() == QLatin1String("https");
  socket_ = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
  QTcpSocket* socket = socket_.get();
  socket->setObjectName(QString::fromLatin1(kSocketName));
  // The socket is each handler's context object, so the handlers go away with the socket.
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { Read(); });
  QObject::connect(socket, &QTcpSocket::disconnected, socket,
                   [this] { Closed(); });
  QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                   [this](QAbstractSocket::SocketError) { Closed(); });
  if (tls) {
    auto* ssl = static_cast<QSslSocket*>(socket);
    // Over TLS the request waits for the finished handshake, not just the TCP connection.
    QObject::connect(ssl, &QSslSocket::encrypted, ssl,
                     [this] { SendRequest(); });
    ssl->connectToHostEncrypted(url_.host(),
                                static_cast<quint16>(url_.port(443)));
  } else {
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [this] { SendRequest(); });
    socket->connectToHost(url_.host(), static_cast<quint16>(url_.port(80)));
  }
}

void HttpFetch::SendRequest() {
  QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url_.hasQuery()) target += "?" + url_.query(QUrl::FullyEncoded).toLatin1();
  const QByteArray host =
      url_.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
  // identity keeps the body as raw bytes with no decoding needed. Connection: close makes a body
  // without a length end at the close.
  socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                 "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
}

void HttpFetch::Read() {
  if (ended_) return;
  const QByteArray bytes = socket_->readAll();
  if (in_body_) {
    ReadBody(bytes);
    return;
  }
  // Bytes that arrived after the head are moved to the body, and head_ is left empty.
  head_ += bytes;
  if (!ReadHead()) return;
  ReadBody(std::exchange(head_, QByteArray()));
}

// True once the head is complete and good for a body; head_ then holds what
// followed it.
bool HttpFetch::ReadHead() {
  const int end = head_.indexOf(kHeadEnd);
  if (end < 0) {
    // A head that is still incomplete is given up once it passes kMaxHeadBytes.
    if (head_.size() > kMaxHeadBytes) End(kDownloadNetworkError);
    return false;
  }
  const QList<QByteArray> lines = head_.left(end).split('\n');
  // sizeof counts the terminating NUL, so 1 is subtracted to remove the four CR/LF bytes.
  head_.remove(0, end + static_cast<int>(sizeof(kHeadEnd)) - 1);
  // Lines were split on '\n', so trimming removes the trailing '\r'. "HTTP/1.1 204 No Content"
  // gives status 204.
  const QList<QByteArray> status_line = lines[0].trimmed().split(' ');
  bool numeric = false;
  const int status =
      status_line.size() >= 2 ? status_line[1].toInt(&numeric) : 0;
  if (!status_line[0].startsWith("HTTP/1.") || !numeric) {
    End(kDownloadNetworkError);
    return false;
  }
  // Any non-2xx status, redirects included, ends as kDownloadHttpError.
  if (status < 200 || status > 299) {
    End(kDownloadHttpError);
    return false;
  }
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = lines[i].left(colon).trimmed().toLower();
    const QByteArray value = lines[i].mid(colon + 1).trimmed();
    if (name == "content-length") {
      bool ok = false;
      // If the header appears twice, the last one wins. A value that is non-numeric or negative
      // ends the fetch.
      content_length_ = value.toLongLong(&ok);
      if (!ok || content_length_ < 0) {
        End(kDownloadNetworkError);
        return false;
      }
    } else if (name == "transfer-encoding") {
      // Any value that mentions chunked switches to chunk parsing.
      chunked_ = value.toLower().contains("chunked");
    }
  }
  // Chunks tell their own lengths; a length beside them means nothing.
  if (!chunked_ && max_body_ >= 0 && content_length_ > max_body_) {
    passed_limit_ = true;
    End(kDownloadTimedOut);
    return false;
  }
  in_body_ = true;
  // A zero-length body finishes at once, without waiting for the close.
  if (!chunked_ && content_length_ == 0) {
    End(kDownloadOk);
    return false;
  }
  return true;
}

void HttpFetch::ReadBody(const QByteArray& bytes) {
  if (ended_ || bytes.isEmpty()) return;
  if (chunked_) {
    chunk_buffer_ += bytes;
    ReadChunks();
    return;
  }
  if (content_length_ < 0) {
    Give(bytes);
    return;
  }
  // With Content-Length 10, 6 bytes received and 8 arriving, take is 4, and the other 4 bytes are
  // dropped.
  const qint64 take = std::min<qint64>(bytes.size(), content_length_ - received_);
  Give(bytes.left(static_cast<int>(take)));
  received_ += take;
  if (received_ == content_length_) End(kDownloadOk);
}

void HttpFetch::ReadChunks() {
  while (!ended_) {
    switch (chunk_state_) {
      case ChunkState::kSize: {
        // Waits for a complete size line; a line that grows past kMaxHeadBytes is treated as a
        // network error.
        const int line_end = chunk_buffer_.indexOf("\r\n");
        if (line_end < 0) {
          if (chunk_buffer_.size() > kMaxHeadBytes) End(kDownloadNetworkError);
          return;
        }
        QByteArray size = chunk_buffer_.left(line_end);
        chunk_buffer_.remove(0, line_end + 2);
        const int extension = size.indexOf(';');
        // Chunk extensions are dropped: "1a;x=y" gives a size of 0x1a, which is 26.
        if (extension >= 0) size.truncate(extension);
        bool ok = false;
        chunk_left_ = size.trimmed().toLongLong(&ok, 16);
        if (!ok || chunk_left_ < 0) {
          End(kDownloadNetworkError);
          return;
        }
        // Trailers after the last chunk carry nothing the file needs.
        if (chunk_left_ == 0) {
          End(kDownloadOk);
          return;
        }
        chunk_state_ = ChunkState::kData;
        break;
      }
      case ChunkState::kData: {
        if (chunk_buffer_.isEmpty()) return;
        const int take =
            static_cast<int>(std::min<qint64>(chunk_left_, chunk_buffer_.size()));
        Give(chunk_buffer_.left(take));
        chunk_buffer_.remove(0, take);
        chunk_left_ -= take;
        if (chunk_left_ == 0) chunk_state_ = ChunkState::kDataEnd;
        break;
      }
      case ChunkState::kDataEnd:
        // Waits until the CRLF after the chunk data can be checked.
        if (chunk_buffer_.size() < 2) return;
        if (!chunk_buffer_.startsWith("\r\n")) {
          End(kDownloadNetworkError);
          return;
        }
        chunk_buffer_.remove(0, 2);
        chunk_state_ = ChunkState::kSize;
        break;
    }
  }
}

void HttpFetch::Give(const QByteArray& bytes) {
  // With a limit of 100, 90 bytes given and 20 arriving, the fetch ends and none of the 20 bytes
  // are given.
  if (max_body_ >= 0 && given_ + bytes.size() > max_body_) {
    passed_limit_ = true;
    End(kDownloadTimedOut);
    return;
  }
  given_ += bytes.size();
  on_body_(bytes);
}

void HttpFetch::Closed() {
  if (ended_) return;
  // Bytes that came with the close still count.
  if (socket_->bytesAvailable() > 0) Read();
  if (ended_) return;
  // Only a body that has no length and is not chunked may end with the close. Any other close is a
  // network error.
  const bool body_until_close = in_body_ && !chunked_ && content_length_ < 0;
  End(body_until_close ? kDownloadOk : kDownloadNetworkError);
}

// ended_ makes every later call a no-op. Handlers are detached before abort, so the abort's own
// signals cannot re-enter Closed, and on_end_ is called last.
void HttpFetch::End(int32_t code) {
  if (ended_) return;
  ended_ = true;
  timeout_->stop();
  QObject::disconnect(socket_.get(), nullptr, socket_.get(), nullptr);
  socket_->abort();
  on_end_(code);
}

}  // namespace download
}  // namespace host
