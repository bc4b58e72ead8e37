// The host's image view: pictures from files, resources and the loopback
// server, drawn in their display mode; every other source shows nothing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include "host/common/download_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/image_view_model.h"
#include "host/qtkit/decoded_picture_cache.h"
#include "host/qtkit/image_frame_widget.h"
#include "host/qtkit/local_source.h"
#include "host/qtkit/widget_kit_control.h"
#include "host/testing/host_reset.h"
#include "host/testing/loopback_http_server.h"
#include "qtkit/qt_image_view.h"
#include "tests/qtview/hostile_pictures.h"
#include "tests/qtview/kit_test_support.h"
#include "zorvansdk/image_download_service.h"
#include "zorvansdk/utils/service.h"

namespace {

class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pictures an earlier test showed would be found decoded.
    host::qtkit::ForgetDecodedPictures();
    observer_ = host::qtkit::AddImageLoadObserver(
        [this](const host::qtkit::ImageLoad& load) { loads_.push_back(load); });
    view_ = std::make_shared<QtImageView>(40, 20);
    view_->AttachViewModel(host::MakeImageViewModel());
    ASSERT_TRUE(view_->Build(std::weak_ptr<AppBaseView>(), &window_, nullptr, true));
    ASSERT_NE(view_->frame(), nullptr);
  }
  void TearDown() override { host::qtkit::RemoveImageLoadObserver(observer_); }

  QImage Drawn() { return view_->frame()->grab().toImage(); }

  QWidget window_;
  std::shared_ptr<QtImageView> view_;
  std::vector<host::qtkit::ImageLoad> loads_;
  int observer_ = 0;
};

TEST_F(ImageViewTest, DrawsALocalPictureInItsModeOverTheBackground) {
  QTemporaryDir dir;
  // Square picture in a 40 x 20 area.
  const QString red = kit_test::WritePng(dir, "red.png", QSize(10, 10), Qt::red);
  EXPECT_EQ(view_->frame()->size(), QSize(40, 20));

  view_->SetImagePath(red, QtImageView::kFit, Qt::green);
  QImage image = Drawn();
  EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(2, 10), QColor(Qt::green));

  view_->SetImageUrl(red, QtImageView::kFill, false, Qt::green);
  image = Drawn();
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));

  view_->SetImageUrl("file://" + red, QtImageView::kStretch, false, Qt::transparent);
  EXPECT_EQ(Drawn().pixelColor(1, 1), QColor(Qt::red));

  view_->SetImagePath(kit_test::kResourceDot, QtImageView::kOriginal, Qt::green);
  image = Drawn();
  EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(2, 10), QColor(Qt::green));
  EXPECT_EQ(view_->shown_source(), kit_test::kResourceDot);

  ASSERT_EQ(loads_.size(), 4u);
  for (const auto& load : loads_) EXPECT_TRUE(load.ok) << load.source;
  // The host's view model keeps what was shown last.
  const auto& shown = view_->view_model()->GetPropValue(host::kImageViewPropShown);
  EXPECT_EQ(shown.GetString("source", ""), kit_test::kResourceDot);
  EXPECT_TRUE(shown.GetBoolean("ok", false));
  EXPECT_EQ(view_->view_model()->type(), host::kImageViewModelType);
}

TEST_F(ImageViewTest, BadSourcesShowNothingAtOnceAndSayWhy) {
  QTemporaryDir dir;
  const QString text = dir.filePath("text.png");
  kit_test::WriteBytes(text, "not a picture");
  const QString huge = dir.filePath("huge.png");
  kit_test::WriteBytes(huge, kit_test::PngClaiming(60000, 60000));
  struct Case {
    QString source;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {dir.filePath("missing.png"), "missing"},
      {text, "not a picture"},
      {huge, "picture too large"},
      {"", "refused"},
      {"https://example.com/a.png", "refused"},
      {"http://127.0.0.1.example.com/a.png", "refused"},
      {"http://localhost.example.com/a.png", "refused"},
      {"ftp://127.0.0.1/a.png", "refused"},
      {"file://example.com/etc/a.png", "refused"},
      {"javascript:alert(1)", "refused"},
      {"data:image/png;base64,AAAA", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    view_->SetImagePath(kit_test::kResourceDot, QtImageView::kStretch, Qt::transparent);
    loads_.clear();
    view_->SetImageUrl(c.source, QtImageView::kStretch, false, Qt::green);
    // Told at once: no load is left running, no name is looked up.
    ASSERT_EQ(loads_.size(), 1u);
    EXPECT_FALSE(loads_[0].ok);
    EXPECT_EQ(loads_[0].failure, c.failure);
    EXPECT_EQ(view_->shown_source(), "");
    EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::green));
  }
  // A path is never taken for an address.
  loads_.clear();
  view_->SetImagePath("http://127.0.0.1:1/a.png", QtImageView::kFit, Qt::transparent);
  ASSERT_EQ(loads_.size(), 1u);
  EXPECT_EQ(loads_[0].failure, "refused");
}

TEST_F(ImageViewTest, ALoopbackPictureArrivesLater) {
  const host::testing::ScopedFetchTimeout timeout(200);
  host::testing::LoopbackHttpServer server;
  ASSERT_TRUE(server.is_listening());
  server.Serve("/red.png", kit_test::PngBytes(QSize(4, 4), Qt::red).toStdString());
  server.Serve("/text.png", "not a picture");
  server.SetResponse("/never.png", host::testing::LoopbackResponse::Held("x"));
  const QString url = QString::fromStdString(server.Url("/red.png"));

  view_->SetImagePath(kit_test::kResourceDot, QtImageView::kStretch, Qt::transparent);
  loads_.clear();
  view_->SetImageUrl(url, QtImageView::kStretch, true, Qt::transparent);
  // Kept while the new one loads.
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::blue));
  EXPECT_TRUE(loads_.empty());
  ASSERT_TRUE(kit_test::PumpUntil([&] { return !loads_.empty(); }));
  EXPECT_TRUE(loads_[0].ok);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::red));
  EXPECT_EQ(view_->shown_source(), url);

  struct Case {
    std::string path;
    std::string failure;
  };
  for (const Case& c : std::vector<Case>{{"/none.png", "http status"},
                                         {"/text.png", "not a picture"},
                                         {"/never.png", "timed out"}}) {
    loads_.clear();
    view_->SetImageUrl(QString::fromStdString(server.Url(c.path)),
                       QtImageView::kStretch, false, Qt::green);
    // Not kept: the old picture goes at once.
    EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::green));
    ASSERT_TRUE(kit_test::PumpUntil([&] { return !loads_.empty(); }));
    EXPECT_FALSE(loads_[0].ok);
    EXPECT_EQ(loads_[0].failure, c.failure);
  }
}

// Past 8 MB a picture's fetch ends there, told or found out, long before
// its time would run out.
TEST_F(ImageViewTest, AnAnswerPastTheSizeLimitFailsThere) {
  const host::testing::ScopedFetchTimeout timeout(120000);
  host::testing::LoopbackHttpServer server;
  using host::testing::LoopbackResponse;
  server.SetResponse("/endless.png",
                     LoopbackResponse::Framed(std::string(64 * 1024, 'x'),
                                              LoopbackResponse::Framing::kEndless));
  server.SetResponse("/announced.png",
                     LoopbackResponse::Announced(host::qtkit::kMaxFetchBytes + 1, "x"));
  for (const char* path : {"/endless.png", "/announced.png"}) {
    SCOPED_TRACE(path);
    loads_.clear();
    view_->SetImageUrl(QString::fromStdString(server.Url(path)), QtImageView::kStretch, false,
                       Qt::green);
    ASSERT_TRUE(kit_test::PumpUntil([&] { return !loads_.empty(); }, 60000));
    EXPECT_FALSE(loads_[0].ok);
    EXPECT_EQ(loads_[0].failure, "too large");
  }
}

TEST_F(ImageViewTest, ALaterSourceOrTheViewsEndCancelsALoadUnderWay) {
  host::testing::LoopbackHttpServer server;
  server.SetResponse("/held.png", host::testing::LoopbackResponse::Held(
                                      kit_test::PngBytes(QSize(2, 2), Qt::red).toStdString()));
  view_->SetImageUrl(QString::fromStdString(server.Url("/held.png")),
                     QtImageView::kStretch, false, Qt::transparent);
  ASSERT_TRUE(kit_test::PumpUntil([&] { return server.HeldCount() == 1; }));
  view_->SetImagePath(kit_test::kResourceDot, QtImageView::kStretch, Qt::transparent);
  server.ReleaseAll();
  kit_test::Pump(20);
  ASSERT_EQ(loads_.size(), 1u);
  EXPECT_EQ(view_->shown_source(), kit_test::kResourceDot);

  view_->SetImageUrl(QString::fromStdString(server.Url("/held.png")),
                     QtImageView::kStretch, false, Qt::transparent);
  ASSERT_TRUE(kit_test::PumpUntil([&] { return server.HeldCount() == 1; }));
  view_.reset();
  server.ReleaseAll();
  kit_test::Pump(20);
  EXPECT_EQ(loads_.size(), 1u);
}

TEST_F(ImageViewTest, APictureIsDecodedOncePerContentAndARewrittenFileAnew) {
  QTemporaryDir dir;
  const QString first = kit_test::WritePng(dir, "first.png", QSize(6, 6), Qt::red);
  const QString copy = dir.filePath("copy.png");
  kit_test::WriteBytes(copy, kit_test::PngBytes(QSize(6, 6), Qt::red));
  const int decodes = host::qtkit::DecodedPictureCache().decodes;

  view_->SetImagePath(first, QtImageView::kStretch, Qt::transparent);
  EXPECT_EQ(host::qtkit::DecodedPictureCache().decodes, decodes + 1);
  // The same bytes elsewhere, as a package unpacked again.
  view_->SetImageUrl(copy, QtImageView::kStretch, false, Qt::transparent);
  EXPECT_EQ(host::qtkit::DecodedPictureCache().decodes, decodes + 1);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::red));
  EXPECT_EQ(view_->shown_source(), copy);

  kit_test::WriteBytes(first, kit_test::PngBytes(QSize(6, 6), Qt::blue));
  view_->SetImagePath(first, QtImageView::kStretch, Qt::transparent);
  EXPECT_EQ(host::qtkit::DecodedPictureCache().decodes, decodes + 2);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::blue));

  // A file that was no picture is read again once it is one.
  kit_test::WriteBytes(first, "not yet a picture");
  loads_.clear();
  view_->SetImagePath(first, QtImageView::kStretch, Qt::green);
  kit_test::WriteBytes(first, kit_test::PngBytes(QSize(6, 6), Qt::red));
  view_->SetImagePath(first, QtImageView::kStretch, Qt::green);
  ASSERT_EQ(loads_.size(), 2u);
  EXPECT_EQ(loads_[0].failure, "not a picture");
  EXPECT_TRUE(loads_[1].ok);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::red));
}

// Waits for the decodes ahead under way and takes what they hand back.
void FinishDecodesAhead() {
  QThreadPool::globalInstance()->waitForDone();
  kit_test::Pump();
}

// `url` downloaded to `path` by the host's service, to its end and the
// decode ahead that follows it: the codes its delegate was told.
std::vector<int32_t> Download(const std::string& url, const std::string& path) {
  struct Delegate : zorvansdk::IImageDownloadService::DownloadDelegate {
    void OnImageDownloadComplete(int32_t code, const char*, const char*) override {
      codes.push_back(code);
    }
    std::vector<int32_t> codes;
  } delegate;
  if (zorvansdk::utils::service::GetImageDownloadService()->StartImageDownload(
          url.c_str(), path.c_str(), "", 0, &delegate, 0) <= 0)
    return {};
  if (!kit_test::PumpUntil([&] {
        host::ui_thread::RunUntilIdle();
        return !delegate.codes.empty();
      }))
    ADD_FAILURE() << url << " never ended";
  FinishDecodesAhead();
  return delegate.codes;
}

TEST_F(ImageViewTest, APictureDecodedAheadIsShownWithoutDecodingAgain) {
  QTemporaryDir dir;
  const QString red = kit_test::WritePng(dir, "ahead.png", QSize(6, 6), Qt::red);
  const host::qtkit::DecodedPictureCacheState before = host::qtkit::DecodedPictureCache();
  host::qtkit::DecodeImageFileAhead(red);
  FinishDecodesAhead();
  EXPECT_EQ(host::qtkit::DecodedPictureCache().ahead, before.ahead + 1);
  EXPECT_EQ(host::qtkit::DecodedPictureCache().decodes, before.decodes);

  view_->SetImagePath(red, QtImageView::kStretch, Qt::transparent);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::red));
  EXPECT_EQ(host::qtkit::DecodedPictureCache().decodes, before.decodes);
  // Decoded ahead again, the same bytes are kept once.
  host::qtkit::DecodeImageFileAhead(red);
  FinishDecodesAhead();
  EXPECT_EQ(host::qtkit::DecodedPictureCache().ahead, before.ahead + 1);
}

// The host's reset leaves the kit as a fresh process has it: nothing
// decoded, and a decode ahead still under way keeps nothing once it ends.
TEST_F(ImageViewTest, TheHostsResetForgetsDecodedPicturesAndDecodesUnderWay) {
  QTemporaryDir dir;
  const QString shown = kit_test::WritePng(dir, "shown.png", QSize(6, 6), Qt::red);
  const QString ahead = kit_test::WritePng(dir, "ahead.png", QSize(6, 6), Qt::blue);
  view_->SetImagePath(shown, QtImageView::kStretch, Qt::transparent);
  host::testing::ResetHost();
  host::qtkit::DecodedPictureCacheState state = host::qtkit::DecodedPictureCache();
  EXPECT_EQ(state.entries, 0);
  EXPECT_EQ(state.decodes, 0);

  host::qtkit::DecodeImageFileAhead(ahead);
  QThreadPool::globalInstance()->waitForDone();
  // Decoded, not yet handed back to the UI thread: what the reset does to
  // the kit, with no turn of the loop in between.
  host::qtkit::ForgetDecodedPictures();
  kit_test::Pump();
  state = host::qtkit::DecodedPictureCache();
  EXPECT_EQ(state.entries, 0);
  EXPECT_EQ(state.ahead, 0);

  view_->SetImagePath(shown, QtImageView::kStretch, Qt::transparent);
  EXPECT_EQ(host::qtkit::DecodedPictureCache().decodes, 1);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::red));
}

TEST_F(ImageViewTest, WhatCannotBeKeptIsLeftToBeDecodedWhenShown) {
  QTemporaryDir dir;
  const QString text = dir.filePath("notes.png");
  ASSERT_TRUE(kit_test::WriteBytes(text, "not a picture"));
  const QString huge = dir.filePath("huge.png");
  ASSERT_TRUE(kit_test::WriteBytes(huge, kit_test::PngClaiming(100000, 100000)));
  // Larger than the cache keeps by its bytes.
  const QString large = dir.filePath("large.png");
  QByteArray large_bytes = kit_test::PngBytes(QSize(6, 6), Qt::red);
  large_bytes.append(QByteArray(300 * 1024, '\0'));
  ASSERT_TRUE(kit_test::WriteBytes(large, large_bytes));
  const int ahead = host::qtkit::DecodedPictureCache().ahead;
  const QString paths[] = {text, huge, large, dir.filePath("gone.png")};
  for (const QString& path : paths) host::qtkit::DecodeImageFileAhead(path);
  FinishDecodesAhead();
  EXPECT_EQ(host::qtkit::DecodedPictureCache().ahead, ahead);
}

TEST_F(ImageViewTest, ADownloadedPictureIsDecodedAheadOnceWritten) {
  host::testing::LoopbackHttpServer server;
  server.Serve("/pendant.png", kit_test::PngBytes(QSize(6, 6), Qt::blue).toStdString());
  QTemporaryDir dir;
  const std::string saved = dir.filePath("pendant").toStdString();
  const int ahead = host::qtkit::DecodedPictureCache().ahead;
  EXPECT_EQ(Download(server.Url("/pendant.png"), saved),
            std::vector<int32_t>{host::download::kDownloadOk});
  EXPECT_EQ(host::qtkit::DecodedPictureCache().ahead, ahead + 1);

  const int decodes = host::qtkit::DecodedPictureCache().decodes;
  view_->SetImagePath(QString::fromStdString(saved), QtImageView::kStretch, Qt::transparent);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::blue));
  EXPECT_EQ(host::qtkit::DecodedPictureCache().decodes, decodes);
}

// A downloaded file is decoded ahead by the rule it is shown by: by its
// content as a PNG, JPEG or GIF only. Nothing else is decoded ahead, and
// nothing of what it names is read or waited on off the UI thread either.
TEST_F(ImageViewTest, ADownloadedFileIsDecodedAheadOnlyAsPngJpegOrGif) {
  QTemporaryDir served;
  QTemporaryDir dir;
  host::testing::LoopbackHttpServer server;
  std::vector<hostile::Picture> pictures;
  ASSERT_NO_FATAL_FAILURE(hostile::Write(served.path(), &pictures));
  for (const hostile::Picture& picture : pictures) {
    // A pipe is only named: nothing can be served of it; a file over the
    // download limit never arrives.
    if (picture.pipe || picture.over_limit) continue;
    SCOPED_TRACE(picture.name);
    const QString name = QFileInfo(picture.path).fileName();
    server.Serve("/" + name.toStdString(), picture.Bytes().toStdString());
    const int ahead = host::qtkit::DecodedPictureCache().ahead;
    EXPECT_EQ(Download(server.Url("/" + name.toStdString()), dir.filePath(name).toStdString()),
              std::vector<int32_t>{host::download::kDownloadOk});
    EXPECT_EQ(host::qtkit::DecodedPictureCache().ahead,
              ahead + (picture.kind == hostile::Kind::kRefused ? 0 : 1));
  }
}

TEST_F(ImageViewTest, DecodedPicturesKeptAreBounded) {
  QTemporaryDir dir;
  for (int i = 0; i < host::qtkit::kDecodedPictureCacheEntries + 4; ++i) {
    const QColor colour = QColor::fromRgb(i * 8, 0, 255 - i * 8);
    view_->SetImagePath(kit_test::WritePng(dir, QString("p%1.png").arg(i), QSize(8, 8), colour),
                        QtImageView::kStretch, Qt::transparent);
    EXPECT_EQ(kit_test::CentreColour(view_->frame()), colour);
  }
  EXPECT_EQ(host::qtkit::DecodedPictureCache().entries,
            host::qtkit::kDecodedPictureCacheEntries);
  // One picture larger than all that is kept is shown, and not kept.
  const QString large = kit_test::WritePng(dir, "large.png", QSize(1600, 1400), Qt::red);
  view_->SetImagePath(large, QtImageView::kStretch, Qt::transparent);
  EXPECT_EQ(kit_test::CentreColour(view_->frame()), QColor(Qt::red));
  EXPECT_LE(host::qtkit::DecodedPictureCache().bytes, host::qtkit::kDecodedPictureCacheBytes);
  EXPECT_EQ(host::qtkit::DecodedPictureCache().entries,
            host::qtkit::kDecodedPictureCacheEntries);
}

TEST_F(ImageViewTest, AScaledPictureFollowsANewPictureModeOrSize) {
  QTemporaryDir dir;
  // Left half red, right half blue, twice as wide as high.
  QImage halves(8, 4, QImage::Format_ARGB32);
  halves.fill(Qt::red);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) halves.setPixelColor(x, y, Qt::blue);
  const QString path = dir.filePath("halves.png");
  ASSERT_TRUE(halves.save(path, "PNG"));

  // 40 x 20: the picture fills the area in every mode.
  view_->SetImagePath(path, QtImageView::kFit, Qt::green);
  QImage image = Drawn();
  EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(35, 10), QColor(Qt::blue));
  // Drawn again from what was scaled, the same.
  EXPECT_EQ(Drawn(), image);

  // A taller area: fitted, the picture leaves the background above and
  // below; filled, it is cut at its sides.
  view_->frame()->setFixedSize(20, 40);
  image = Drawn();
  EXPECT_EQ(image.pixelColor(10, 2), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(2, 20), QColor(Qt::red));
  view_->SetImagePath(path, QtImageView::kFill, Qt::green);
  image = Drawn();
  EXPECT_EQ(image.pixelColor(1, 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(18, 2), QColor(Qt::blue));
  view_->SetImagePath(path, QtImageView::kStretch, Qt::green);
  image = Drawn();
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(18, 38), QColor(Qt::blue));

  view_->SetImagePath(kit_test::kResourceDot, QtImageView::kStretch, Qt::green);
  EXPECT_EQ(Drawn().pixelColor(2, 2), QColor(Qt::blue));
}

TEST_F(ImageViewTest, APictureShownAgainIsNotScaledAgainAndScaledOnesKeptAreBounded) {
  QTemporaryDir dir;
  const QString red = kit_test::WritePng(dir, "red.png", QSize(4, 2), Qt::red);
  const int scalings = host::qtkit::FramePictureCache().scalings;
  view_->SetImagePath(red, QtImageView::kFit, Qt::green);
  EXPECT_EQ(Drawn().pixelColor(20, 10), QColor(Qt::red));
  EXPECT_EQ(host::qtkit::FramePictureCache().scalings, scalings + 1);

  // A second view of the same size, as the waiting room shown again.
  QWidget other_window;
  auto other = std::make_shared<QtImageView>(40, 20);
  ASSERT_TRUE(other->Build(std::weak_ptr<AppBaseView>(), &other_window, nullptr, true));
  other->SetImageUrl(red, QtImageView::kFit, false, Qt::transparent);
  EXPECT_EQ(other->frame()->grab().toImage(), Drawn());
  EXPECT_EQ(host::qtkit::FramePictureCache().scalings, scalings + 1);

  for (int side = 10; side < 10 + 2 * host::qtkit::kScaledPictureEntries; ++side) {
    other->frame()->setFixedSize(side, side);
    EXPECT_EQ(kit_test::CentreColour(other->frame()), QColor(Qt::red));
  }
  EXPECT_EQ(host::qtkit::FramePictureCache().entries, host::qtkit::kScaledPictureEntries);
  EXPECT_LE(host::qtkit::FramePictureCache().bytes, host::qtkit::kScaledPictureBytes);
  // What a frame shows stays with it when the kept ones move on.
  EXPECT_EQ(Drawn().pixelColor(20, 10), QColor(Qt::red));
}

TEST(ImageViewWithoutFrameTest, SourcesAreStillAnsweredWithoutAFrameOrViewModel) {
  QtImageView view(10, 10);
  std::vector<host::qtkit::ImageLoad> loads;
  const int id = host::qtkit::AddImageLoadObserver(
      [&](const host::qtkit::ImageLoad& load) { loads.push_back(load); });
  view.SetImagePath(kit_test::kResourceDot, 99, Qt::transparent);
  view.SetImageUrl("https://example.com/x.png", -1, true, QColor());
  host::qtkit::RemoveImageLoadObserver(id);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_TRUE(loads[0].ok);
  EXPECT_FALSE(loads[1].ok);
}

}  // namespace
