#include "host/testing/loopback_http_server.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>
#include <string>
#include <utility>

namespace host {
namespace testing {
namespace {

// Enough for any request line and headers a test sends.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// What an endless answer keeps queued on its socket: the client's reading,
// not the server's memory, sets its pace.
constexpr qint64 kEndlessQueuedBytes = 256 * 1024;

// A status not listed here still gets a phrase: 302 goes out as "302 Status".
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackResponse LoopbackResponse::Ok(std::string body) {
  LoopbackResponse response;
  response.body = std::move(body);
  return response;
}

LoopbackResponse LoopbackResponse::Status(int status, std::string body) {
  LoopbackResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// Read parks such a response instead of answering; only ReleaseAll sends it.
LoopbackResponse LoopbackResponse::Held(std::string body) {
  LoopbackResponse response = Ok(std::move(body));
  response.held = true;
  return response;
}

// Answer then writes no bytes at all and only disconnects.
LoopbackResponse LoopbackResponse::Hangup() {
  LoopbackResponse response;
  response.close_without_reply = true;
  return response;
}

LoopbackResponse LoopbackResponse::Framed(std::string body, Framing framing) {
  LoopbackResponse response = Ok(std::move(body));
  response.framing = framing;
  return response;
}

// A negative length means the body size is announced; any other value is sent as given, e.g. 10
// with a three-byte body.
LoopbackResponse LoopbackResponse::Announced(int64_t length, std::string body) {
  LoopbackResponse response = Ok(std::move(body));
  response.announced_length = length;
  return response;
}

LoopbackHttpServer::LoopbackHttpServer()
    : server_(std::make_unique<QTcpServer>()) {
  // Its accepted sockets are its children: what arrives for them can be told
  // apart from what arrives for the clients' sockets.
  server_->setObjectName(QString::fromLatin1(kObjectName));
  // Port 0 lets the system choose a free port, which port() and Url report; is_listening tells
  // whether the listen worked.
  server_->listen(QHostAddress::LocalHost, 0);
  QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(),
                   [this] { Accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  server_->close();
  // Accepted sockets are the server's children; they must not call back
  // into this object while they go.
  for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>()) {
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
  }
}

bool LoopbackHttpServer::is_listening() const {
  return server_->isListening();
}

uint16_t LoopbackHttpServer::port() const { return server_->serverPort(); }

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void LoopbackHttpServer::Serve(const std::string& path, std::string body) {
  SetResponse(path, LoopbackResponse::Ok(std::move(body)));
}

void LoopbackHttpServer::SetResponse(const std::string& path,
                                     LoopbackResponse response) {
  // A later response for the same path replaces the earlier one.
  responses_[path] = std::move(response);
}

void LoopbackHttpServer::RemoveResponse(const std::string& path) {
  responses_.erase(path);
}

std::vector<std::string> LoopbackHttpServer::RequestTargets() const {
  return targets_;
}

size_t LoopbackHttpServer::RequestCount(const std::string& path) const {
  size_t count = 0;
  for (const std::string& target : targets_) {
    // The query is cut off before comparing, so "/a?x=1" counts for "/a"; a target with no '?' is
    // compared whole.
    if (target.substr(0, target.find('?')) == path) ++count;
  }
  return count;
}

size_t LoopbackHttpServer::HeldCount() const {
  size_t count = 0;
  for (const auto& held : held_) {
    // Entries whose socket is null are not counted.
    if (held.first) ++count;
  }
  return count;
}

size_t LoopbackHttpServer::ReleaseAll() {
  auto held = std::move(held_);
  // A moved-from vector is not guaranteed empty, so clear() leaves held_ ready for new parked
  // answers.
  held_.clear();
  size_t released = 0;
  for (auto& entry : held) {
    if (!entry.first) continue;
    Answer(entry.first, entry.second);
    ++released;
  }
  return released;
}

void LoopbackHttpServer::Accept() {
  while (server_->hasPendingConnections()) {
    QTcpSocket* socket = server_->nextPendingConnection();
    // operator[] inserts an empty buffer; Read ignores sockets without one, which is how a socket
    // stops being read after its request.
    buffers_[socket];
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [this, socket] { Read(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                     [this, socket] {
                       // Both lambdas have the socket as context, so they go with it when
                       // deleteLater destroys it.
                       buffers_.erase(socket);
                       socket->deleteLater();
                     });
  }
}

void LoopbackHttpServer::Read(QTcpSocket* socket) {
  auto it = buffers_.find(socket);
  // Anything after the one request is ignored.
  if (it == buffers_.end()) return;
  std::string& buffer = it->second;
  buffer += socket->readAll().toStdString();
  const size_t end = buffer.find("\r\n\r\n");
  // A client speaking something else (a TLS hello, say) is told so at once
  // instead of being left waiting.
  const bool garbled = !buffer.empty() && (buffer[0] < 'A' || buffer[0] > 'Z');
  // A request whose first byte is not 'A' to 'Z', or more than 64 KiB with no blank line after its
  // headers, gets 400 at once.
  if (garbled || (end == std::string::npos && buffer.size() > kMaxHeaderBytes)) {
    buffers_.erase(it);
    Answer(socket, LoopbackResponse::Status(400));
    return;
  }
  // The headers have not ended yet; the next readyRead appends to the buffer.
  if (end == std::string::npos) return;

  // Only the request line is parsed; headers and anything after them are dropped with the buffer.
  const std::string line = buffer.substr(0, buffer.find("\r\n"));
  buffers_.erase(it);
  const size_t first_space = line.find(' ');
  // "GET /a?x=1 HTTP/1.1" gives method "GET" and target "/a?x=1".
  const size_t second_space = line.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) {
    Answer(socket, LoopbackResponse::Status(400));
    return;
  }
  const std::string method = line.substr(0, first_space);
  const std::string target =
      line.substr(first_space + 1, second_space - first_space - 1);
  // A method other than GET gets 405 and its target is not recorded.
  if (method != "GET") {
    Answer(socket, LoopbackResponse::Status(405));
    return;
  }
  // Targets are recorded even when no response matches and 404 goes out.
  targets_.push_back(target);
  auto response = responses_.find(target.substr(0, target.find('?')));
  LoopbackResponse answer = response == responses_.end()
                                ? LoopbackResponse::Status(404)
                                : response->second;
  if (answer.held) {
    answer.held = false;
    held_.emplace_back(socket, std::move(answer));
    return;
  }
  Answer(socket, answer);
}

void LoopbackHttpServer::Answer(QTcpSocket* socket,
                                const LoopbackResponse& response) {
  if (!response.close_without_reply) {
    using Framing = LoopbackResponse::Framing;
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       Reason(response.status) +
                       "\r\nContent-Type: application/octet-stream\r\n";
    std::string body = response.body;
    switch (response.framing) {
      case Framing::kContentLength:
        // Body "abc" with announced length 10 sends "Content-Length: 10" followed by three bytes.
        head += "Content-Length: " +
                std::to_string(response.announced_length >= 0
                                   ? response.announced_length
                                   : static_cast<int64_t>(body.size())) +
                "\r\n";
        break;
      case Framing::kShortBody:
        // One byte more than is sent is announced: body "abc" announces 4.
        head += "Content-Length: " + std::to_string(body.size() + 1) + "\r\n";
        break;
      // No length header at all: the body ends with the connection, and for kEndless it repeats.
      case Framing::kUntilClose:
      case Framing::kEndless:
        break;
      case Framing::kChunked: {
        head += "Transfer-Encoding: chunked\r\n";
        // Five-byte chunks with hex sizes: "abcdefgh" becomes
        // "5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n"; an empty body gives only "0\r\n\r\n".
        constexpr size_t kChunk = 5;
        std::string chunks;
        for (size_t at = 0; at < body.size(); at += kChunk) {
          const std::string piece = body.substr(at, kChunk);
          char size[16];
          snprintf(size, sizeof(size), "%zx", piece.size());
          chunks += std::string(size) + "\r\n" + piece + "\r\n";
        }
        body = chunks + "0\r\n\r\n";
        break;
      }
    }
    head += "Connection: close\r\n\r\n";
    // An endless answer with an empty body goes out as a head alone and closes, since repeating
    // nothing would never fill the queue.
    if (response.framing == Framing::kEndless && !body.empty()) {
      Send(socket, QByteArray::fromStdString(head));
      SendWithoutEnd(socket, QByteArray::fromStdString(body));
      // Returning here skips disconnectFromHost, so the server never closes an endless connection
      // itself.
      return;
    }
    Send(socket, QByteArray::fromStdString(head + body));
  }
  // Pending bytes still go out before the connection closes.
  socket->disconnectFromHost();
}

void LoopbackHttpServer::Send(QTcpSocket* socket, const QByteArray& bytes) {
  // Counts what write accepted into the socket's buffer, not what has reached the client.
  bytes_sent_ += socket->write(bytes);
}

void LoopbackHttpServer::SendWithoutEnd(QTcpSocket* socket, const QByteArray& body) {
  // Refills until 256 KiB are queued or the socket leaves the connected state: a 100 KiB body is
  // written three times, leaving 300 KiB queued.
  auto top_up = [this, socket, body] {
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() < kEndlessQueuedBytes) {
      Send(socket, body);
    }
  };
  // Ends when the client hangs up: the socket goes, and its connection with it.
  QObject::connect(socket, &QTcpSocket::bytesWritten, socket, top_up);
  // The first call fills the queue; later ones come only from bytesWritten.
  top_up();
}

}  // namespace testing
}  // namespace host
