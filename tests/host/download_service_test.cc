/*
 * Drives the image download service end to end against a loopback HTTP server, through the
 * interface the service registry returns and the host::download controls. Each fixture owns a
 * QCoreApplication, a temporary save directory, a server and a recording delegate. Downloads start
 * through Start and finish asynchronously; tests turn the event loop with PumpUntil or run posted
 * UI-thread work until the delegate has heard enough. The cases cover the result code for each
 * kind of answer, which addresses are refused before any request, that bytes reach the save path
 * only whole, timeouts and size limits, delegate removal, manual mode, hooks and reset.
 */
#include "zorvansdk/image_download_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/clock.h"
#include "host/common/download_control.h"
#include "host/common/http_fetch.h"
#include "host/common/ui_thread.h"
#include "host/testing/loopback_http_server.h"
#include "util/crypto.h"
#include "zorvansdk/utils/service.h"

namespace {

namespace download = host::download;
using host::testing::LoopbackHttpServer;
using host::testing::LoopbackResponse;
using Framing = host::testing::LoopbackResponse::Framing;
using zorvansdk::IImageDownloadService;

// Holds zero bytes in the middle, so any step that treats the picture as a C string would cut it
// short.
constexpr char kPicture[] = "\x89PNG picture bytes \x00\x01\x02";

// sizeof counts the array's terminating zero, so subtracting one gives exactly the literal's
// bytes, embedded zeros included.
std::string PictureBytes() { return std::string(kPicture, sizeof(kPicture) - 1); }

// One completion as the delegate heard it, copied into std::string so it can be checked after the
// callback returns.
struct Completion {
  int32_t code;
  std::string url;
  std::string path;
};

class RecordingDelegate : public IImageDownloadService::DownloadDelegate {
 public:
  void OnImageDownloadComplete(int32_t code, const char* url,
                               const char* path) override {
    completions.push_back({code, url, path});
    // Runs after the completion is recorded, so a test can act on the service from inside a
    // callback.
    if (on_complete) on_complete(this);
  }

  std::vector<Completion> completions;
  std::function<void(RecordingDelegate*)> on_complete;
};

// Turns the event loop until `done`, at most `max_turns` times; a short
// wake-up keeps it turning while the network thread works, so a download
// that never ends fails the test instead of hanging it.
bool PumpUntil(const std::function<bool()>& done, int max_turns = 3000) {
  // Without this timer WaitForMoreEvents could block for good once the network goes quiet; with it
  // each turn lasts at most about 10 ms, which bounds the default wait near 30 seconds.
  QTimer wake;
  wake.start(10);
  for (int turn = 0; turn < max_turns && !done(); ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents |
                                    QEventLoop::WaitForMoreEvents);
  }
  // Checked once more so the caller sees the final state even when the turns ran out.
  return done();
}

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // A marker none of the expected contents equal, so a missing file fails the comparisons instead
  // of reading as empty.
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Members are built before the constructor body, so Reset runs with the application already alive;
// the destructor body resets service and clock before server, directory and application are
// destroyed, in reverse order of declaration.
class DownloadServiceTest : public ::testing::Test {
 protected:
  DownloadServiceTest() { download::Reset(); }
  ~DownloadServiceTest() override {
    download::Reset();
    host::clock::Reset();
  }

  IImageDownloadService* service() {
    return zorvansdk::utils::service::GetImageDownloadService();
  }

  std::string Dir() const { return dir_.path().toStdString(); }
  std::string SavePath(const std::string& name = "saved") const {
    return Dir() + "/" + name;
  }
  std::string FileUrl(const std::string& path) const { return "file://" + path; }

  // Returns the id the service gives; the two zero arguments are passed as they stand, and the
  // fixture's delegate is used when none is given.
  int32_t Start(const std::string& url, const std::string& save_path,
                const std::string& md5 = "",
                RecordingDelegate* delegate = nullptr) {
    return service()->StartImageDownload(url.c_str(), save_path.c_str(),
                                         md5.c_str(), 0,
                                         delegate ? delegate : &delegate_, 0);
  }

  // Every entry of the save directory, temporary files included.
  QStringList DirEntries() const {
    // Hidden and System are included so that a temporary file left behind would show even if it is
    // hidden.
    return QDir(dir_.path())
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  // Waits until the given delegate, or the fixture's own, has at least count completions; any
  // extra ones are left for the caller's size checks.
  bool WaitForCompletions(size_t count, RecordingDelegate* delegate = nullptr) {
    RecordingDelegate* d = delegate ? delegate : &delegate_;
    return PumpUntil([&] { return d->completions.size() >= count; });
  }

  // Gives stray completions every chance to show up.
  void Settle() {
    // Twenty rounds of both network events and posted UI-thread work, so a late or duplicate
    // completion would arrive before the test's last checks.
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      host::ui_thread::RunUntilIdle();
    }
  }

  // argc_ and argv_ are declared before app_ so they exist when it is built and outlive it, since
  // QCoreApplication keeps references to them.
  int argc_ = 1;
  char arg0_[8] = "tests";
  char* argv_[2] = {arg0_, nullptr};
  QCoreApplication app_{argc_, argv_};
  QTemporaryDir dir_;
  LoopbackHttpServer server_;
  RecordingDelegate delegate_;
};

TEST_F(DownloadServiceTest, HttpDownloadLandsAtTheSavePathAndCompletesOnce) {
  ASSERT_TRUE(server_.is_listening());
  server_.Serve("/m1.png", PictureBytes());
  // The query keeps its percent escape; the request-target check below shows it reaches the server
  // unchanged.
  const std::string url = server_.Url("/m1.png?size=2&v=a%2Fb");
  const std::string md5 = util::crypto::Md5(PictureBytes());

  const int32_t id = Start(url, SavePath(), md5);
  // Ids are above zero, and the completion is not delivered inside the start call.
  EXPECT_GT(id, 0);
  EXPECT_TRUE(delegate_.completions.empty());
  // Counted in flight from the start call until its completion is delivered.
  EXPECT_EQ(download::InFlightCount(), 1u);

  ASSERT_TRUE(WaitForCompletions(1));
  Settle();
  ASSERT_EQ(delegate_.completions.size(), 1u);
  EXPECT_EQ(delegate_.completions[0].code, download::kDownloadOk);
  EXPECT_EQ(delegate_.completions[0].url, url);
  EXPECT_EQ(delegate_.completions[0].path, SavePath());
  EXPECT_EQ(ReadFile(SavePath()), PictureBytes());
  // The temporary file was moved, not left beside it.
  EXPECT_EQ(DirEntries(), QStringList{"saved"});
  EXPECT_EQ(download::InFlightCount(), 0u);
  EXPECT_EQ(server_.RequestTargets(),
            std::vector<std::string>{"/m1.png?size=2&v=a%2Fb"});

  // The record of the start keeps the id and the inputs exactly as given.
  const std::vector<download::DownloadRecord> started =
      download::StartedDownloads();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].id, id);
  EXPECT_EQ(started[0].url, url);
  EXPECT_EQ(started[0].save_path, SavePath());
  EXPECT_EQ(started[0].md5, md5);
}

// A fetch's body limit: bodies up to it are taken whole, longer ones end
// the fetch as cut short; a negative limit is none at all.
TEST_F(DownloadServiceTest, AFetchTakesABodyUpToItsLimitAndAnyWithANegativeOne) {
  const std::string body(3000, 'b');
  const qint64 size = static_cast<qint64>(body.size());
  struct Case {
    const char* name;
    qint64 limit;
    Framing framing;
    bool whole;
  };
  const Case cases[] = {
      {"no limit", -1, Framing::kContentLength, true},
      {"no limit, chunked", -1, Framing::kChunked, true},
      {"no limit, until the close", -1, Framing::kUntilClose, true},
      {"any negative limit", -3000, Framing::kContentLength, true},
      {"the body's own size", size, Framing::kContentLength, true},
      {"one byte short", size - 1, Framing::kContentLength, false},
      {"one byte short, chunked", size - 1, Framing::kChunked, false},
      {"nothing", 0, Framing::kUntilClose, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.SetResponse("/body", LoopbackResponse::Framed(body, c.framing));
    std::string given;
    int32_t end = -1;
    // Used directly, without the service: the first callback gets body bytes as they arrive, the
    // second gets the end code.
    download::HttpFetch fetch(
        QUrl(QString::fromStdString(server_.Url("/body"))),
        [&given](const QByteArray& bytes) { given += bytes.toStdString(); },
        [&end](int32_t code) { end = code; });
    // A limit equal to the body's size, 3000, still takes it whole; 2999 ends it with
    // kDownloadTimedOut and passed_limit set, whatever the framing.
    fetch.LimitBody(c.limit);
    fetch.Start();
    ASSERT_TRUE(PumpUntil([&end] { return end != -1; }));
    EXPECT_EQ(end, c.whole ? download::kDownloadOk : download::kDownloadTimedOut);
    EXPECT_EQ(fetch.passed_limit(), !c.whole);
    if (c.whole) {
      EXPECT_EQ(given, body);
    } else {
      // Only an upper bound: how much arrives before the cut depends on how the bytes were read.
      EXPECT_LE(static_cast<qint64>(given.size()), c.limit);
    }
  }
}

TEST_F(DownloadServiceTest, HttpOutcomes) {
  const std::string md5 = util::crypto::Md5(PictureBytes());
  // An upper-case copy of the digest, to show the md5 comparison ignores case.
  std::string upper_md5 = md5;
  for (char& c : upper_md5) c = static_cast<char>(toupper(c));
  struct Case {
    const char* name;
    LoopbackResponse response;
    std::string md5;
    int32_t code;
  };
  const Case cases[] = {
      {"no md5", LoopbackResponse::Ok(PictureBytes()), "", download::kDownloadOk},
      {"md5 in capitals", LoopbackResponse::Ok(PictureBytes()), upper_md5,
       download::kDownloadOk},
      {"wrong bytes", LoopbackResponse::Ok("other bytes"), md5,
       download::kDownloadMd5Mismatch},
      {"wrong md5", LoopbackResponse::Ok(PictureBytes()),
       util::crypto::Md5("x"), download::kDownloadMd5Mismatch},
      {"empty body", LoopbackResponse::Ok(""), "", download::kDownloadEmptyContent},
      {"empty body, its md5", LoopbackResponse::Ok(""), util::crypto::Md5(""),
       download::kDownloadEmptyContent},
      {"not found", LoopbackResponse::Status(404, "missing"), "",
       download::kDownloadHttpError},
      {"server error", LoopbackResponse::Status(500, PictureBytes()), "",
       download::kDownloadHttpError},
      {"redirect", LoopbackResponse::Status(302), "", download::kDownloadHttpError},
      {"hang-up", LoopbackResponse::Hangup(), "", download::kDownloadNetworkError},
      {"chunked", LoopbackResponse::Framed(PictureBytes(), Framing::kChunked),
       md5, download::kDownloadOk},
      {"until close",
       LoopbackResponse::Framed(PictureBytes(), Framing::kUntilClose), md5,
       download::kDownloadOk},
      {"cut short", LoopbackResponse::Framed(PictureBytes(), Framing::kShortBody),
       "", download::kDownloadNetworkError},
      {"chunked, empty", LoopbackResponse::Framed("", Framing::kChunked), "",
       download::kDownloadEmptyContent},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own server path and save name, so a late completion or a stray file from
    // one case cannot pass for the next.
    const std::string path = "/case" + std::to_string(++n);
    const std::string save = SavePath("case" + std::to_string(n));
    server_.SetResponse(path, c.response);
    RecordingDelegate delegate;
    Start(server_.Url(path), save, c.md5, &delegate);
    ASSERT_TRUE(WaitForCompletions(1, &delegate));
    EXPECT_EQ(delegate.completions[0].code, c.code);
    EXPECT_EQ(delegate.completions[0].path, save);
    if (c.code == download::kDownloadOk) {
      EXPECT_EQ(ReadFile(save), PictureBytes());
      // Removed so the empty-directory check below holds for the successful cases too.
      QFile::remove(QString::fromStdString(save));
    }
    // Neither the save path nor a temporary file is left behind.
    EXPECT_TRUE(DirEntries().isEmpty()) << DirEntries().join(",").toStdString();
  }
}

// A backend answer must not be able to copy a local file into the
// advertisement directory: file addresses fail like any other scheme.
TEST_F(DownloadServiceTest, FileAddressesAreRefusedAndCopyNothing) {
  QTemporaryDir sources;
  const std::string picture = sources.path().toStdString() + "/pic.png";
  WriteFile(picture, PictureBytes());
  const std::string md5 = util::crypto::Md5(PictureBytes());
  // Plain, localhost, upper-case scheme, missing file and remote-host forms all end as
  // kDownloadUnsupportedAddress, whether or not the file exists.
  const std::string cases[] = {
      FileUrl(picture),
      "file://localhost" + picture,
      "FILE://" + picture,
      FileUrl(sources.path().toStdString() + "/missing.png"),
      "file://files.example.com" + picture,
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    RecordingDelegate delegate;
    Start(url, SavePath(), md5, &delegate);
    // Even a refused address completes later, not during the start call.
    EXPECT_TRUE(delegate.completions.empty());
    ASSERT_TRUE(WaitForCompletions(1, &delegate));
    EXPECT_EQ(delegate.completions[0].code,
              download::kDownloadUnsupportedAddress);
    EXPECT_EQ(delegate.completions[0].url, url);
    EXPECT_TRUE(DirEntries().isEmpty()) << DirEntries().join(",").toStdString();
  }
}

TEST_F(DownloadServiceTest, OtherAddressesFailAtOnceWithoutAnyFetch) {
  const std::string port = std::to_string(server_.port());
  server_.Serve("/x", PictureBytes());
  struct Case {
    std::string url;
    int32_t code;
  };
  // Malformed or non-HTTP addresses give kDownloadUnsupportedAddress; well-formed HTTP or HTTPS
  // ones naming a host that is not loopback give kDownloadHostRefused, including names that only
  // begin with a loopback name or address.
  const Case cases[] = {
      {"", download::kDownloadUnsupportedAddress},
      {"ftp://127.0.0.1:" + port + "/x", download::kDownloadUnsupportedAddress},
      {"data:image/png;base64,iVBORw0KGgo=", download::kDownloadUnsupportedAddress},
      {"javascript:alert(1)", download::kDownloadUnsupportedAddress},
      {"qrc:/images/x.png", download::kDownloadUnsupportedAddress},
      {"127.0.0.1:" + port + "/x", download::kDownloadUnsupportedAddress},
      {"/tmp/x.png", download::kDownloadUnsupportedAddress},
      {"http:///x", download::kDownloadUnsupportedAddress},
      {"http://127.0.0.1:" + port + "/x y", download::kDownloadUnsupportedAddress},
      {"https://cdn.example.com/m1.png", download::kDownloadHostRefused},
      {"http://10.1.2.3:" + port + "/x", download::kDownloadHostRefused},
      {"http://localhost.example.com:" + port + "/x", download::kDownloadHostRefused},
      {"http://127.0.0.1.example.com/x", download::kDownloadHostRefused},
      {"http://[::2]/x", download::kDownloadHostRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RecordingDelegate delegate;
    // Refused starts still answer with an id above zero.
    EXPECT_GT(Start(c.url, SavePath(), "", &delegate), 0);
    EXPECT_TRUE(delegate.completions.empty());
    // Posted work alone finishes it: no network event was needed.
    host::ui_thread::RunUntilIdle();
    ASSERT_EQ(delegate.completions.size(), 1u);
    EXPECT_EQ(delegate.completions[0].code, c.code);
    EXPECT_EQ(delegate.completions[0].url, c.url);
  }
  Settle();
  // No case reached the server or left a file.
  EXPECT_TRUE(server_.RequestTargets().empty());
  EXPECT_TRUE(DirEntries().isEmpty());
}

TEST_F(DownloadServiceTest, LoopbackNamesAndHttpsAreFetched) {
  server_.Serve("/x", PictureBytes());
  const std::string port = std::to_string(server_.port());

  const std::string by_name = "http://localhost:" + port + "/x";
  Start(by_name, SavePath());
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(delegate_.completions[0].code, download::kDownloadOk);
  EXPECT_EQ(delegate_.completions[0].url, by_name);
  EXPECT_EQ(server_.RequestCount("/x"), 1u);

  // A loopback https address is tried, not refused: nothing listens there,
  // so it fails on the wire.
  std::string closed_port;
  {
    // A server made and destroyed at once gives a port where nothing is listening, for the https
    // attempt below.
    LoopbackHttpServer gone;
    closed_port = std::to_string(gone.port());
  }
  Start("https://127.0.0.1:" + closed_port + "/x", SavePath("tls"));
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_EQ(delegate_.completions[1].code, download::kDownloadNetworkError);
  // The failed https download left no file; only the first download's file is there.
  EXPECT_EQ(DirEntries(), QStringList{"saved"});
}

TEST_F(DownloadServiceTest, NullTextsReadAsEmpty) {
  server_.Serve("/x", PictureBytes());
  const std::string url = server_.Url("/x");
  const std::string save = SavePath();
  service()->StartImageDownload(url.c_str(), save.c_str(), nullptr, 0,
                                &delegate_, 0);
  service()->StartImageDownload(nullptr, save.c_str(), nullptr, 0, &delegate_,
                                0);
  service()->StartImageDownload(url.c_str(), nullptr, nullptr, 0, &delegate_,
                                0);
  ASSERT_TRUE(WaitForCompletions(3));
  // Completions may arrive in any order, so they are sorted before comparing; a null url reads as
  // empty and fails as an address, a null save path as empty and fails on writing.
  std::vector<std::pair<int32_t, std::string>> seen;
  for (const Completion& c : delegate_.completions) {
    seen.emplace_back(c.code, c.url + "|" + c.path);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, std::string>>{
                      {download::kDownloadOk, url + "|" + save},
                      {download::kDownloadUnsupportedAddress, "|" + save},
                      {download::kDownloadWriteFailed, url + "|"},
                  }));
}

TEST_F(DownloadServiceTest, UnwritableSavePathFails) {
  server_.Serve("/x", PictureBytes());
  // None of the parent directories exist, and the download must not create them.
  const std::string nowhere = Dir() + "/no/such/dir/file";

  Start(server_.Url("/x"), nowhere);
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(delegate_.completions[0].code, download::kDownloadWriteFailed);
  // NoDotAndDotDot with AllEntries also counts directories, so this shows none of the missing
  // directories was made.
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                  .isEmpty());
}

TEST_F(DownloadServiceTest, FailureLeavesAnEarlierFileAndSuccessReplacesIt) {
  WriteFile(SavePath(), "earlier");
  server_.SetResponse("/gone", LoopbackResponse::Status(404));
  server_.Serve("/x", PictureBytes());

  Start(server_.Url("/gone"), SavePath());
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(ReadFile(SavePath()), "earlier");

  Start(server_.Url("/x"), SavePath());
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_EQ(delegate_.completions[1].code, download::kDownloadOk);
  EXPECT_EQ(ReadFile(SavePath()), PictureBytes());
  EXPECT_EQ(DirEntries(), QStringList{"saved"});
}

TEST_F(DownloadServiceTest, NothingReachesTheSavePathBeforeTheDownloadEnds) {
  server_.SetResponse("/slow", LoopbackResponse::Held(PictureBytes()));
  Start(server_.Url("/slow"), SavePath());
  // HeldCount reaches 1 once the server has the request and is holding its answer, so the download
  // is under way.
  ASSERT_TRUE(PumpUntil([&] { return server_.HeldCount() == 1; }));
  Settle();
  EXPECT_TRUE(delegate_.completions.empty());
  // Still nothing at the save path while the answer is held.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(SavePath())));

  server_.ReleaseAll();
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(delegate_.completions[0].code, download::kDownloadOk);
  EXPECT_EQ(DirEntries(), QStringList{"saved"});
}

// A server that takes the request and never answers: the fetch ends after
// the fetch timeout of real time, however far the host clock moves first,
// leaves no file, and holds up no other download meanwhile.
TEST_F(DownloadServiceTest, AnUnansweredFetchTimesOutOnRealTimeNotOnTheHostClock) {
  constexpr int kTimeoutMs = 1000;
  // One second, short enough for the test to wait out in real time.
  download::SetFetchTimeoutMs(kTimeoutMs);
  server_.SetResponse("/never", LoopbackResponse::Held(PictureBytes()));
  server_.Serve("/x", PictureBytes());
  QElapsedTimer waited;
  waited.start();
  Start(server_.Url("/never"), SavePath("never"));
  ASSERT_TRUE(PumpUntil([&] { return server_.HeldCount() == 1; }));
  // Moves the host clock a full day ahead; the fetch must not end on that, only on real elapsed
  // time.
  host::clock::Advance(24 * 60 * 60 * 1000);
  Settle();
  EXPECT_TRUE(delegate_.completions.empty());

  // This second download completes while the first is still held, so the held fetch blocks
  // nothing.
  Start(server_.Url("/x"), SavePath());
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(delegate_.completions[0].code, download::kDownloadOk);

  ASSERT_TRUE(WaitForCompletions(2));
  // At least the timeout's length of real time passed before the held fetch ended.
  EXPECT_GE(waited.elapsed(), kTimeoutMs);
  EXPECT_EQ(delegate_.completions[1].code, download::kDownloadTimedOut);
  EXPECT_EQ(delegate_.completions[1].path, SavePath("never"));
  EXPECT_EQ(DirEntries(), QStringList{"saved"});
  EXPECT_EQ(download::InFlightCount(), 0u);
}

// An answer holds at most kMaxDownloadBytes. One that announces more fails
// at its head, though the few bytes it sends would end as a cut-short body;
// one that sends without end stops at the limit. Both end as a fetch out of
// time, long before the fetch timeout, and leave the earlier file as it was.
TEST_F(DownloadServiceTest, AnAnswerPastTheSizeLimitFailsThereAndKeepsTheEarlierFile) {
  // Only the limit can end these within the test's turns.
  const host::testing::ScopedFetchTimeout timeout(10 * 60 * 1000);
  const int64_t limit = download::kMaxDownloadBytes;
  // A body of exactly the limit, which must still succeed.
  const std::string whole(static_cast<size_t>(limit), 'x');
  struct Case {
    const char* name;
    LoopbackResponse response;
    int32_t code;
  };
  const Case cases[] = {
      {"announced too large", LoopbackResponse::Announced(limit + 1, PictureBytes()),
       download::kDownloadTimedOut},
      {"without end", LoopbackResponse::Framed(std::string(64 * 1024, 'x'), Framing::kEndless),
       download::kDownloadTimedOut},
      {"the limit exactly", LoopbackResponse::Ok(whole), download::kDownloadOk},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(SavePath(), "earlier");
    const std::string path = "/big" + std::to_string(++n);
    server_.SetResponse(path, c.response);
    // The server's byte count before this case, so the bound below covers this case alone.
    const int64_t sent_before = server_.BytesSent();
    RecordingDelegate delegate;
    Start(server_.Url(path), SavePath(), "", &delegate);
    ASSERT_TRUE(WaitForCompletions(1, &delegate));
    EXPECT_EQ(delegate.completions[0].code, c.code);
    // Whatever the sockets still held when the download stopped, and no more.
    EXPECT_LT(server_.BytesSent() - sent_before, 4 * limit);
    // The earlier file stays exactly when the case fails and is replaced exactly when it succeeds.
    EXPECT_EQ(ReadFile(SavePath()) == "earlier", c.code != download::kDownloadOk);
    EXPECT_EQ(DirEntries(), QStringList{"saved"});
  }
  // The last case replaced the file with the whole limit-sized body.
  EXPECT_EQ(ReadFile(SavePath()), whole);
}

// The timeout goes back to its default with the service's reset.
TEST_F(DownloadServiceTest, ResetRestoresTheDefaultFetchTimeout) {
  download::SetFetchTimeoutMs(5);
  download::Reset();
  EXPECT_EQ(download::FetchTimeoutMs(), download::kDefaultFetchTimeoutMs);
}

TEST_F(DownloadServiceTest, RemovedDelegateHearsNothingMore) {
  QTemporaryDir sources;
  const std::string picture = sources.path().toStdString() + "/pic.png";
  WriteFile(picture, PictureBytes());
  server_.SetResponse("/slow", LoopbackResponse::Held(PictureBytes()));
  server_.Serve("/x", PictureBytes());

  // Three downloads for one delegate at different stages: a fetch the server is holding, a refused
  // file address and a refused ftp one.
  RecordingDelegate removed;
  Start(server_.Url("/slow"), SavePath("slow"), "", &removed);
  ASSERT_TRUE(PumpUntil([&] { return server_.HeldCount() == 1; }));
  Start(FileUrl(picture), SavePath("file"), "", &removed);
  // Its failure is already on its way when the delegate goes.
  Start("ftp://127.0.0.1/x", SavePath("ftp"), "", &removed);
  service()->RemoveDownloadDelegate(&removed);
  // Removing the delegate takes all three out of flight at once, the held fetch included.
  EXPECT_EQ(download::InFlightCount(), 0u);

  // Releasing the held answer after the removal must still neither reach the removed delegate nor
  // leave its file.
  server_.ReleaseAll();
  Start(server_.Url("/x"), SavePath("other"));
  ASSERT_TRUE(WaitForCompletions(1));
  Settle();
  EXPECT_TRUE(removed.completions.empty());
  // Only the other download's file is there.
  EXPECT_EQ(DirEntries(), QStringList{"other"});
}

TEST_F(DownloadServiceTest, DelegateRemovedInsideACompletionHearsNoSecond) {
  // Removes the delegate from inside its first completion; the second completion, already queued,
  // must not reach it.
  delegate_.on_complete = [this](RecordingDelegate* self) {
    service()->RemoveDownloadDelegate(self);
  };
  Start("ftp://127.0.0.1/a", SavePath("a"));
  Start("ftp://127.0.0.1/b", SavePath("b"));
  host::ui_thread::RunUntilIdle();
  Settle();
  ASSERT_EQ(delegate_.completions.size(), 1u);
  EXPECT_EQ(delegate_.completions[0].url, "ftp://127.0.0.1/a");
}

TEST_F(DownloadServiceTest, ManualModeCompletesInTheTestsOrderWithItsCodes) {
  server_.Serve("/a", PictureBytes());
  // In manual mode nothing is fetched or refused on its own; each download waits for the test to
  // complete it.
  download::SetManualMode(true);
  const int32_t a = Start(server_.Url("/a"), SavePath("a"), "md5-a");
  const int32_t b = Start("https://cdn.example.com/b.png", SavePath("b"));
  const int32_t c = Start("ftp://127.0.0.1/c", SavePath("c"));

  // Pending lists downloads in start order, refused addresses included, with the inputs as given.
  const std::vector<download::DownloadRecord> pending = download::Pending();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].id, a);
  EXPECT_EQ(pending[0].url, server_.Url("/a"));
  EXPECT_EQ(pending[0].save_path, SavePath("a"));
  EXPECT_EQ(pending[0].md5, "md5-a");
  EXPECT_EQ(pending[1].id, b);
  EXPECT_EQ(pending[2].id, c);
  Settle();
  EXPECT_TRUE(delegate_.completions.empty());
  EXPECT_TRUE(server_.RequestTargets().empty());

  // The test picks order and code: c first with an arbitrary code 5, then a; completing a again or
  // an unknown id returns false.
  EXPECT_TRUE(download::Complete(c, 5));
  EXPECT_TRUE(download::Complete(a, download::kDownloadOk));
  EXPECT_FALSE(download::Complete(a, download::kDownloadOk));
  EXPECT_FALSE(download::Complete(9999, download::kDownloadOk));
  // Complete only queues; delegates hear on the next run of posted UI-thread work.
  EXPECT_TRUE(delegate_.completions.empty());
  host::ui_thread::RunUntilIdle();
  ASSERT_EQ(delegate_.completions.size(), 2u);
  EXPECT_EQ(delegate_.completions[0].url, "ftp://127.0.0.1/c");
  EXPECT_EQ(delegate_.completions[0].code, 5);
  EXPECT_EQ(delegate_.completions[1].url, server_.Url("/a"));
  EXPECT_EQ(delegate_.completions[1].code, download::kDownloadOk);

  // CompleteAll finishes what is left, only b here, and answers with how many it finished.
  EXPECT_EQ(download::CompleteAll(download::kDownloadNetworkError), 1u);
  host::ui_thread::RunUntilIdle();
  ASSERT_EQ(delegate_.completions.size(), 3u);
  EXPECT_EQ(delegate_.completions[2].url, "https://cdn.example.com/b.png");
  EXPECT_EQ(delegate_.completions[2].code, download::kDownloadNetworkError);
  EXPECT_TRUE(download::Pending().empty());
  EXPECT_EQ(download::InFlightCount(), 0u);
  Settle();
  // Nothing was fetched or written in manual mode.
  EXPECT_TRUE(server_.RequestTargets().empty());
  EXPECT_TRUE(DirEntries().isEmpty());
}

TEST_F(DownloadServiceTest, ObserverTracesStartsCompletionsAndDrops) {
  std::vector<std::string> trace;
  // Each event is written as its kind, the download's url and the event's code.
  download::SetObserver([&](const download::DownloadEvent& e) {
    const char* kind = e.kind == download::DownloadEvent::kStarted     ? "start"
                       : e.kind == download::DownloadEvent::kCompleted ? "done"
                                                                       : "drop";
    trace.push_back(std::string(kind) + " " + e.download.url + " " +
                    std::to_string(e.code));
  });
  RecordingDelegate other;
  Start("ftp://h/a", SavePath("a"));
  Start("ftp://h/b", SavePath("b"), "", &other);
  // Removing other drops its download before the posted completions run, so the drop comes before
  // a's completion in the trace.
  service()->RemoveDownloadDelegate(&other);
  host::ui_thread::RunUntilIdle();
  // Start events carry code 0.
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "start ftp://h/a 0",
                       "start ftp://h/b 0",
                       "drop ftp://h/b 0",
                       "done ftp://h/a 1",
                   }));
}

TEST_F(DownloadServiceTest, TheFileWrittenHookHearsEachWholeFileBeforeItsCompletion) {
  server_.Serve("/m1.png", PictureBytes());
  std::vector<std::string> heard;
  download::SetFileWrittenHook([&](const std::string& path) {
    // The file is whole already, and the module has not heard of it yet.
    const bool told = std::any_of(delegate_.completions.begin(), delegate_.completions.end(),
                                  [&](const Completion& c) { return c.path == path; });
    heard.push_back(path + " " + ReadFile(path) + (told ? " told" : ""));
  });
  // The host's wiring outlives a test's reset.
  download::Reset();
  const std::string md5 = util::crypto::Md5(PictureBytes());
  Start(server_.Url("/m1.png"), SavePath("ok"), md5);
  // Only the first of these four writes a whole file that passes its check; the wrong md5, the
  // missing path and the refused address must never reach the hook.
  Start(server_.Url("/m1.png"), SavePath("bad_md5"), "00000000000000000000000000000000");
  Start(server_.Url("/missing.png"), SavePath("missing"));
  Start("ftp://h/a", SavePath("refused"));
  ASSERT_TRUE(WaitForCompletions(4));
  Settle();
  // Exactly one entry, read whole and without the told mark.
  EXPECT_EQ(heard, std::vector<std::string>{SavePath("ok") + " " + PictureBytes()});
  // Cleared because the hook refers to this test's locals and fixture.
  download::SetFileWrittenHook(nullptr);
}

TEST_F(DownloadServiceTest, ServiceCanBeWithdrawnAndNeedsADelegate) {
  EXPECT_NE(service(), nullptr);
  // Withdrawn, the registry hands out no service at all.
  download::SetServiceAvailable(false);
  EXPECT_EQ(service(), nullptr);
  download::SetServiceAvailable(true);
  ASSERT_NE(service(), nullptr);

  // Without a delegate the start is refused with 0 and nothing is recorded or put in flight.
  EXPECT_EQ(service()->StartImageDownload("ftp://h/a", SavePath().c_str(), "",
                                          0, nullptr, 0),
            0);
  EXPECT_TRUE(download::StartedDownloads().empty());
  EXPECT_EQ(download::InFlightCount(), 0u);
}

TEST_F(DownloadServiceTest, RefusedStartsAnswerZeroAndAreNeverTold) {
  server_.Serve("/x", PictureBytes());
  // Only the next single start is refused.
  download::RefuseNextStarts(1);
  EXPECT_EQ(service()->StartImageDownload(server_.Url("/x").c_str(),
                                          SavePath().c_str(), "", 0,
                                          &delegate_, 0),
            0);
  EXPECT_TRUE(download::StartedDownloads().empty());
  EXPECT_EQ(download::InFlightCount(), 0u);
  // Only that many: the next start is taken and completes.
  Start(server_.Url("/x"), SavePath());
  ASSERT_TRUE(WaitForCompletions(1));
  ASSERT_EQ(delegate_.completions.size(), 1u);
  EXPECT_EQ(delegate_.completions[0].code, download::kDownloadOk);
}

TEST_F(DownloadServiceTest, ResetAbandonsEverythingSilently) {
  // One fetch held by the server, one refused address whose completion is queued, and one download
  // pending in manual mode.
  server_.SetResponse("/slow", LoopbackResponse::Held(PictureBytes()));
  Start(server_.Url("/slow"), SavePath("slow"));
  ASSERT_TRUE(PumpUntil([&] { return server_.HeldCount() == 1; }));
  Start("ftp://h/a", SavePath("a"));
  download::SetManualMode(true);
  Start("ftp://h/b", SavePath("b"));

  // Reset drops all three without telling anyone and turns manual mode off.
  download::Reset();
  EXPECT_FALSE(download::IsManualMode());
  EXPECT_TRUE(download::Pending().empty());
  EXPECT_TRUE(download::StartedDownloads().empty());
  // Releasing the held answer afterwards still writes nothing and tells nobody.
  server_.ReleaseAll();
  Settle();
  EXPECT_TRUE(delegate_.completions.empty());
  EXPECT_TRUE(DirEntries().isEmpty());
}

// The application going in the middle of downloads: nobody is told, and
// no temporary file stays behind.
TEST(DownloadServiceTeardownTest, ApplicationGoingMidDownloadLeavesNothing) {
  // No fixture here, so the service is reset by hand.
  download::Reset();
  QTemporaryDir dir;
  const std::string save = dir.path().toStdString() + "/saved";
  // The delegate outlives the application, so a late completion would be recorded here instead of
  // reaching a destroyed object.
  RecordingDelegate delegate;
  {
    int argc = 1;
    char arg0[] = "tests";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    LoopbackHttpServer server;
    server.SetResponse("/slow", LoopbackResponse::Held(PictureBytes()));
    IImageDownloadService* service =
        zorvansdk::utils::service::GetImageDownloadService();
    const std::string slow = server.Url("/slow");
    service->StartImageDownload(slow.c_str(), save.c_str(), "", 0, &delegate,
                                0);
    ASSERT_TRUE(PumpUntil([&] { return server.HeldCount() == 1; }));
    service->StartImageDownload("ftp://h/x", save.c_str(), "", 0, &delegate, 0);
    // Both count: the held fetch and the refused address whose completion is still queued.
    EXPECT_EQ(download::InFlightCount(), 2u);
  }
  // Once the application is gone, nothing remains in flight.
  EXPECT_EQ(download::InFlightCount(), 0u);
  EXPECT_TRUE(delegate.completions.empty());
  EXPECT_TRUE(QDir(dir.path())
                  .entryList(QDir::Files | QDir::Hidden | QDir::System)
                  .isEmpty());
}

}  // namespace
