// Where a canvas takes its pictures from: local files and resources at
// once, loopback addresses fetched and then known to the layout, any other
// host refused at once; the host's own drawables drawn in code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <string>

#include "host/klui/content_measure.h"
#include "host/klui/picture_loader.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/gui_application.h"

namespace {

class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::testing::EnsureGuiApplication();
  }

  // Turns the event loop until `done` or a few seconds have passed.
  template <class Done>
  static bool Wait(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    return done();
  }

};

TEST_F(PictureLoaderTest, LocalPicturesAreReadAtOnce) {
  QTemporaryDir dir;
  QImage red(3, 2, QImage::Format_ARGB32);
  red.fill(Qt::red);
  const QString path = dir.filePath("red.png");
  ASSERT_TRUE(red.save(path, "PNG"));
  int loaded = 0;
  klui::PictureLoader loader([&loaded] { ++loaded; });
  for (const std::string& source :
       {path.toStdString(), "file://" + path.toStdString()}) {
    const QImage* picture = loader.Picture(source);
    ASSERT_NE(picture, nullptr) << source;
    EXPECT_EQ(picture->size(), QSize(3, 2));
    // The image was filled with Qt::red and saved as ARGB32, so an inner pixel reads as opaque red
    // in ARGB order.
    EXPECT_EQ(picture->pixel(1, 1), 0xFFFF0000u);
  }
  EXPECT_EQ(loader.Picture("/no/such.png"), nullptr);
  EXPECT_EQ(loader.Picture(""), nullptr);
  EXPECT_EQ(loader.loading(), 0);
  EXPECT_EQ(loaded, 0);
}

// A remote name, a non-loopback IP even over http, loopback over a scheme other than http, and
// data and javascript sources all give nullptr without starting a fetch. The callback is null
// because nothing is ever reported here.
TEST_F(PictureLoaderTest, OtherHostsAndSchemesAreRefusedAtOnce) {
  klui::PictureLoader loader(nullptr);
  for (const char* source : {"https://cdn.example.test/bg.png", "http://10.0.0.1/bg.png",
                             "ftp://127.0.0.1/bg.png", "data:image/png;base64,AAAA",
                             "javascript:alert(1)"}) {
    EXPECT_EQ(loader.Picture(source), nullptr) << source;
    EXPECT_EQ(loader.loading(), 0) << source;
  }
}

TEST_F(PictureLoaderTest, LoopbackPictureArrivesLaterAndGivesItsSize) {
  host::testing::LoopbackHttpServer server;
  ASSERT_TRUE(server.is_listening());
  QImage blue(30, 10, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded to PNG in memory so that the server answers with real image bytes.
    ASSERT_TRUE(blue.save(&buffer, "PNG"));
  }
  server.Serve("/blue.png", bytes.toStdString());
  server.Serve("/text.png", "no picture here");
  const std::string address = server.Url("/blue.png");
  const std::string text = server.Url("/text.png");
  const std::string missing = server.Url("/missing.png");
  int loaded = 0;
  klui::PictureLoader loader([&loaded] { ++loaded; });
  // Each first ask for a loopback address gives nullptr and starts one fetch. loading() counts all
  // three in flight, whatever their outcome will be.
  EXPECT_EQ(loader.Picture(address), nullptr);
  EXPECT_EQ(loader.Picture(text), nullptr);
  EXPECT_EQ(loader.Picture(missing), nullptr);
  EXPECT_EQ(loader.loading(), 3);
  klui::ContentSize size;
  // The layout learns a source's size only through the loader, so before the fetch ends the size
  // is unknown.
  EXPECT_FALSE(klui::ImageSourceSize(address, &size));
  ASSERT_TRUE(Wait([&loader] { return loader.loading() == 0; }));
  // The callback runs once for each fetch that ends, including the one with text for a body and
  // the one for a path that is not served.
  EXPECT_EQ(loaded, 3);
  const QImage* picture = loader.Picture(address);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixel(5, 5), 0xFF0000FFu);
  // A fetch that ended without a picture keeps answering nullptr.
  EXPECT_EQ(loader.Picture(text), nullptr);
  EXPECT_EQ(loader.Picture(missing), nullptr);
  // Asked once: later asks find what came.
  EXPECT_EQ(server.RequestCount("/blue.png"), 1u);
  // ImageSourceSize is reached without the loader, yet once the picture has arrived it gives the
  // 30 by 10 that was encoded.
  ASSERT_TRUE(klui::ImageSourceSize(address, &size));
  EXPECT_EQ(size.width, 30);
  EXPECT_EQ(size.height, 10);
}

// A server that never answers leaves the placeholder once the fetch times
// out, and the loader stops waiting for it.
TEST_F(PictureLoaderTest, APictureThatNeverArrivesEndsWithoutOne) {
  // The fetch timeout is set to 200 for this scope only, so that the held request must end well
  // inside Wait's 5000 ms.
  const host::testing::ScopedFetchTimeout timeout(200);
  host::testing::LoopbackHttpServer server;
  server.SetResponse("/never.png", host::testing::LoopbackResponse::Held("x"));
  int loaded = 0;
  klui::PictureLoader loader([&loaded] { ++loaded; });
  EXPECT_EQ(loader.Picture(server.Url("/never.png")), nullptr);
  ASSERT_TRUE(Wait([&loader] { return loader.loading() == 0; }));
  // A timed-out fetch still counts as ended: the callback runs once and loading() falls back to 0.
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(loader.Picture(server.Url("/never.png")), nullptr);
  EXPECT_EQ(server.RequestCount("/never.png"), 1u);
}

// The loader is destroyed while its request is held open. The late answer must not reach the
// callback, even though `loaded` outlives the loader.
TEST_F(PictureLoaderTest, LoaderGoneBeforeItsFetchEndsHearsNothing) {
  host::testing::LoopbackHttpServer server;
  server.SetResponse("/held.png", host::testing::LoopbackResponse::Held("x"));
  int loaded = 0;
  {
    klui::PictureLoader loader([&loaded] { ++loaded; });
    loader.Picture(server.Url("/held.png"));
    // Waiting until the server holds the request makes sure the loader goes mid-fetch, not before
    // its request was sent.
    ASSERT_TRUE(Wait([&server] { return server.HeldCount() == 1; }));
  }
  server.ReleaseAll();
  // The condition is never true, so this turns the event loop for the full 5000 ms and gives a
  // late answer every chance to arrive.
  Wait([] { return false; });
  EXPECT_EQ(loaded, 0);
}

// Pictures are decoded off the UI thread; a loader that goes while some are
// still fetched or decoded hears nothing of them.
TEST_F(PictureLoaderTest, LoaderGoneWhilePicturesDecodeHearsNothing) {
  host::testing::LoopbackHttpServer server;
  // An 800 by 800 picture whose pixels vary keeps PNG decoding slow enough that the loader is gone
  // while some pictures are still fetched or decoded.
  QImage noise(800, 800, QImage::Format_ARGB32);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x * y) % 256, 200));
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&buffer, "PNG"));
  }
  constexpr int kPictures = 4;
  for (int i = 0; i < kPictures; ++i)
    server.Serve("/noise" + std::to_string(i) + ".png", bytes.toStdString());
  int loaded = 0;
  {
    klui::PictureLoader loader([&loaded] { ++loaded; });
    for (int i = 0; i < kPictures; ++i)
      loader.Picture(server.Url("/noise" + std::to_string(i) + ".png"));
    // Only once the server has seen all four requests does the loader go. loading() above 0
    // confirms that work is still pending at that point.
    ASSERT_TRUE(Wait([&server] { return server.RequestTargets().size() == kPictures; }));
    EXPECT_GT(loader.loading(), 0);
  }
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(loaded, 0);
}

// A picture asked for a place while it is on its way is drawn there along
// with its decoding; a place nobody asked for has no such picture.
TEST_F(PictureLoaderTest, APictureWantedForAPlaceIsDrawnThereWithItsDecoding) {
  host::testing::LoopbackHttpServer server;
  QImage picture(60, 24, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgba(x * 4, y * 10, 128, 128 + x * 2));
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
  }
  server.Serve("/soft.png", bytes.toStdString());
  server.Serve("/text.png", "no picture here");
  const std::string address = server.Url("/soft.png");
  const std::string text = server.Url("/text.png");
  // A fractional box, a crop scale, a whole device offset and a smoothing hint make a placing
  // whose result would show any difference in drawing.
  const klui::Placing wanted{QRectF(2.5, 1.25, 41.3, 17.6), klui::ContentScale::kCrop, QPoint(3, 0),
                             QPainter::SmoothPixmapTransform};
  klui::Placing elsewhere = wanted;
  // elsewhere differs only by a one-unit shift of the box, so Placed must match on the whole
  // placing and not on the source alone.
  elsewhere.box.translate(1, 0);
  klui::PictureLoader loader(nullptr);
  ASSERT_EQ(loader.Picture(address), nullptr);
  ASSERT_EQ(loader.Picture(text), nullptr);
  // Both placings are asked for while the fetches are still running, so each can be drawn together
  // with its decode.
  loader.WantPlaced(address, wanted);
  loader.WantPlaced(text, wanted);
  ASSERT_TRUE(Wait([&loader] { return loader.loading() == 0; }));
  const QImage* decoded = loader.Picture(address);
  ASSERT_NE(decoded, nullptr);
  const klui::PlacedPicture* placed = loader.Placed(address, wanted);
  ASSERT_NE(placed, nullptr);
  // The stored placed picture must equal the one Place makes here from the decoded image, both in
  // pixels and in device position.
  const klui::PlacedPicture drawn = klui::Place(*decoded, wanted);
  EXPECT_EQ(placed->image, drawn.image);
  EXPECT_EQ(placed->device_at, drawn.device_at);
  EXPECT_EQ(loader.Placed(address, elsewhere), nullptr);
  // The text body never decodes, so nothing is placed for it.
  EXPECT_EQ(loader.Placed(text, wanted), nullptr);
  // Once the picture is there, it is drawn where it is shown at the paint.
  loader.WantPlaced(address, elsewhere);
  EXPECT_EQ(loader.Placed(address, elsewhere), nullptr);
}

// host: sources are drawn in code on the first ask, with no fetch: the detail arrow at 8 by 16 and
// close at 16 by 16. An unknown name gives nullptr.
TEST_F(PictureLoaderTest, HostDrawablesAreDrawnAtTheirSizes) {
  klui::PictureLoader loader(nullptr);
  const QImage* arrow = loader.Picture("host:detail_arrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->size(), QSize(8, 16));
  ASSERT_NE(loader.Picture("host:close"), nullptr);
  EXPECT_EQ(loader.Picture("host:close")->size(), QSize(16, 16));
  ASSERT_NE(loader.Picture("host:close_active"), nullptr);
  EXPECT_EQ(loader.Picture("host:no_such"), nullptr);
}

}  // namespace
