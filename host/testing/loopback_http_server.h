// A small HTTP/1.1 server on 127.0.0.1 inside the test process, for tests of
// code that fetches over the network. It runs on the thread that creates
// it, through that thread's Qt event loop: the test pumps the loop while
// it waits. GET only; one request per connection.
#ifndef HOST_TESTING_LOOPBACK_HTTP_SERVER_H_
#define HOST_TESTING_LOOPBACK_HTTP_SERVER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QTcpSocket>

#include "host/common/download_control.h"

class QTcpServer;

namespace host {
namespace testing {

struct LoopbackResponse {
  // How the body's end is told.
  enum class Framing {
    kContentLength,
    // In chunks of at most a few bytes.
    kChunked,
    // No length: the connection closes after the body.
    kUntilClose,
    // A length one byte longer than the body, then the connection closes.
    kShortBody,
    // No length: the body over and over, for as long as the client reads.
    kEndless,
  };

  int status = 200;
  std::string body;
  Framing framing = Framing::kContentLength;
  // Answered only when the test releases it: a download that is still
  // under way when the test looks.
  bool held = false;
  // The connection is closed without any answer.
  bool close_without_reply = false;
  // When not -1, the length told instead of the body's (kContentLength).
  int64_t announced_length = -1;

  static LoopbackResponse Ok(std::string body);
  static LoopbackResponse Status(int status, std::string body = "");
  static LoopbackResponse Held(std::string body);
  static LoopbackResponse Hangup();
  static LoopbackResponse Framed(std::string body, Framing framing);
  // Tells `length`, sends the body, then closes the connection.
  static LoopbackResponse Announced(int64_t length, std::string body);
};

class LoopbackHttpServer {
 public:
  // The object name of the server's QTcpServer, the parent of every socket
  // it accepts.
  static constexpr char kObjectName[] = "loopback_http_server";

  // Listens on a port the system picks.
  LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  bool is_listening() const;
  uint16_t port() const;
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

  // Answers for a path (the query is not part of it); any other path gets
  // 404 with an empty body.
  void Serve(const std::string& path, std::string body);
  void SetResponse(const std::string& path, LoopbackResponse response);
  void RemoveResponse(const std::string& path);

  // Requests answered or held, in arrival order: their targets as sent.
  std::vector<std::string> RequestTargets() const;
  size_t RequestCount(const std::string& path) const;
  void ForgetRequests() { targets_.clear(); }

  // Bytes of every answer handed to its connection so far, heads included.
  int64_t BytesSent() const { return bytes_sent_; }

  size_t HeldCount() const;
  // Sends every held answer. Returns how many.
  size_t ReleaseAll();

 private:
  void Accept();
  void Read(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const LoopbackResponse& response);
  void Send(QTcpSocket* socket, const QByteArray& bytes);
  void SendWithoutEnd(QTcpSocket* socket, const QByteArray& body);

  std::unique_ptr<QTcpServer> server_;
  std::map<std::string, LoopbackResponse> responses_;
  std::map<QTcpSocket*, std::string> buffers_;
  std::vector<std::pair<QPointer<QTcpSocket>, LoopbackResponse>> held_;
  std::vector<std::string> targets_;
  int64_t bytes_sent_ = 0;
};

// The fetch timeout (download_control.h) for the fetches a test starts in
// its scope: a server that holds its answer then fails the test's fetch in
// a fraction of a second instead of half a minute.
class ScopedFetchTimeout {
 public:
  explicit ScopedFetchTimeout(int ms) : previous_(download::FetchTimeoutMs()) {
    download::SetFetchTimeoutMs(ms);
  }
  ScopedFetchTimeout(const ScopedFetchTimeout&) = delete;
  ScopedFetchTimeout& operator=(const ScopedFetchTimeout&) = delete;
  ~ScopedFetchTimeout() { download::SetFetchTimeoutMs(previous_); }

 private:
  int previous_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_LOOPBACK_HTTP_SERVER_H_
