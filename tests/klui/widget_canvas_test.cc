// The canvas on trees of the library's own views: where a picture lands for
// each content scale, that the content of a KLVisibility whose value is
// false is neither painted nor hit, that a rounded layer painted once
// follows every later change, and that it is as sharp as the rest at any
// device pixel ratio.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "framework/observable/mutable_observable.h"
#include "host/klui/button_view.h"
#include "host/klui/canvas_painter.h"
#include "host/klui/content_measure.h"
#include "host/klui/picture_loader.h"
#include "host/klui/widget_canvas.h"
#include "host/testing/gui_application.h"
#include "host/testing/host_reset.h"
#include "host/testing/loopback_http_server.h"
#include "klui/builders.h"
#include "klui/values.h"
#include "klui/widget_context.h"

namespace {

using base::variant::Variant;
using klui::View;
using klui::ViewKind;

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;

KLEnvironmentObject Env() { return KLEnvironmentObject(nullptr); }

// A box of the canvas's width, clipped to a rounded rectangle, holding the
// picture at `url` across its width at a fixed height.
std::function<void()> RoundedPicture(std::shared_ptr<framework::MutableObservable> url,
                                     double radius, double height, klui::ContentScale scale) {
  return [url, radius, height, scale] {
    KLBox(klui::BoxModifier()
              .Fill(klui::KLFill{klui::KLFill::kWidth, 1.0})
              .Clip(klui::Shape::RoundedRectShape(klui::Dp(radius))),
          [url, height, scale] {
            klui::component::Image(
                KLValue<std::string>(std::weak_ptr<framework::MutableObservable>(url)),
                klui::component::ImageModifier().Then(
                    klui::ImageModifier()
                        .Fill(klui::KLFill{klui::KLFill::kWidth, 1.0})
                        .Height(klui::Dp(height))
                        .ContentScale(scale)),
                klui::Drawable::Empty());
          },
          Env());
  };
}

const View* FirstOfKind(const View* view, ViewKind kind) {
  if (view->kind() == kind) return view;
  for (const std::unique_ptr<View>& child : view->children()) {
    if (const View* found = FirstOfKind(child.get(), kind)) return found;
  }
  return nullptr;
}

class WidgetCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::testing::EnsureGuiApplication();
    // 20 by 10: the left half red, the right half blue.
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(kBlue);
    QPainter(&picture).fillRect(0, 0, 10, 10, QColor::fromRgba(kRed));
    path_ = dir_.filePath("halves.png").toStdString();
    ASSERT_TRUE(picture.save(QString::fromStdString(path_), "PNG"));
  }

  std::unique_ptr<View> Build(std::function<void()> content) {
    auto root = std::make_unique<View>(ViewKind::kWidget, nullptr);
    KLStatefulExtensionWidget(klui::WidgetContext(root.get(), KLViewModel()), std::move(content),
                              Env());
    return root;
  }

  // The canvas rendered into a picture of that device pixel ratio.
  static QImage Paint(klui::WidgetCanvas* canvas, int width, int height, int ratio = 1) {
    canvas->resize(width, height);
    QImage shot(width * ratio, height * ratio, QImage::Format_ARGB32);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::transparent);
    canvas->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
  }

  QTemporaryDir dir_;
  std::string path_;
};

TEST_F(WidgetCanvasTest, PictureLandsInItsBoxByItsContentScale) {
  struct Sample {
    int x, y;
    QRgb colour;  // 0: nothing drawn there
  };
  const struct {
    const char* name;
    int scale;  // -1: none given
    std::vector<Sample> samples;
  } cases[] = {
      // 40 by 20 in the middle of the 40 by 40 box.
      {"fit", 3, {{5, 20, kRed}, {35, 20, kBlue}, {20, 5, 0}, {20, 35, 0}}},
      {"none given is fit", -1, {{5, 20, kRed}, {35, 20, kBlue}, {20, 5, 0}}},
      // 80 by 40 from x -20, cut to the box.
      {"crop", 1, {{5, 2, kRed}, {35, 38, kBlue}, {28, 2, kBlue}, {12, 38, kRed}}},
      {"fill bounds", 2, {{5, 2, kRed}, {35, 38, kBlue}}},
      // Its own 20 by 10 in the middle.
      {"none", 0, {{5, 20, 0}, {12, 20, kRed}, {28, 20, kBlue}, {20, 12, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = path_;
    const int scale = c.scale;
    std::unique_ptr<View> root = Build([url, scale] {
      klui::ImageModifier scaled =
          scale >= 0 ? klui::ImageModifier().ContentScale(static_cast<klui::ContentScale>(scale))
                     : klui::ImageModifier();
      klui::component::Image(
          KLValue<std::string>(url),
          klui::component::ImageModifier().Size(klui::Dp(40)).Then(std::move(scaled)),
          klui::Drawable::Empty());
    });
    klui::WidgetCanvas canvas(root.get());
    const QImage shot = Paint(&canvas, 40, 40);
    for (const Sample& s : c.samples) {
      const QRgb got = shot.pixel(s.x, s.y);
      if (s.colour == 0) {
        EXPECT_EQ(qAlpha(got), 0) << s.x << "," << s.y;
      } else {
        EXPECT_EQ(got, s.colour) << s.x << "," << s.y;
      }
    }
  }
}

TEST_F(WidgetCanvasTest, HiddenContentIsNeitherPaintedNorHit) {
  auto shown = std::make_shared<framework::MutableObservable>(Variant(false));
  const std::string url = path_;
  std::unique_ptr<View> root = Build([shown, url] {
    KLVisibility(
        KLValue<bool>(std::weak_ptr<framework::MutableObservable>(shown)),
        [url] {
          KLButton(klui::InteractionViewModifier(),
                   [url](KLValue<klui::ButtonState>) {
                     klui::component::Image(
                         KLValue<std::string>(url),
                         klui::component::ImageModifier().Size(klui::Dp(20)).Then(
                             klui::ImageModifier().ContentScale(klui::ContentScale::kFillBounds)),
                         klui::Drawable::Empty());
                   },
                   nullptr, klui::MutableInteractionSource::Create(), Env());
        },
        Env());
  });
  klui::WidgetCanvas canvas(root.get());
  EXPECT_EQ(qAlpha(Paint(&canvas, 20, 20).pixel(2, 10)), 0);
  EXPECT_EQ(canvas.ButtonAt(QPointF(10, 10)), nullptr);
  shown->Set(Variant(true));
  EXPECT_EQ(Paint(&canvas, 20, 20).pixel(2, 10), kRed);
  EXPECT_NE(canvas.ButtonAt(QPointF(10, 10)), nullptr);
  // The frame's far edges are outside it.
  EXPECT_EQ(canvas.ButtonAt(QPointF(20, 10)), nullptr);
}

// A repaint reuses what a rounded layer was painted as only while nothing
// of the tree changed: a new value, a wider canvas.
TEST_F(WidgetCanvasTest, ARoundedLayerFollowsEveryChangeAfterItWasPainted) {
  QImage green(20, 10, QImage::Format_ARGB32);
  green.fill(0xFF00FF00u);
  const std::string green_path = dir_.filePath("green.png").toStdString();
  ASSERT_TRUE(green.save(QString::fromStdString(green_path), "PNG"));
  auto url = std::make_shared<framework::MutableObservable>(Variant(path_));
  auto make = [url] { return RoundedPicture(url, 4, 20, klui::ContentScale::kFillBounds); };
  std::unique_ptr<View> root = Build(make());
  klui::WidgetCanvas canvas(root.get());
  const QImage first = Paint(&canvas, 40, 20);
  EXPECT_EQ(first.pixel(5, 10), kRed);
  EXPECT_EQ(Paint(&canvas, 40, 20), first);

  url->Set(Variant(green_path));
  const QImage changed = Paint(&canvas, 40, 20);
  EXPECT_EQ(changed.pixel(5, 10), 0xFF00FF00u);
  EXPECT_EQ(changed.pixel(35, 10), 0xFF00FF00u);

  const QImage wider = Paint(&canvas, 60, 20);
  EXPECT_EQ(wider.pixel(55, 10), 0xFF00FF00u);
  // What a canvas painting the tree for the first time makes of it.
  std::unique_ptr<View> fresh_root = Build(make());
  klui::WidgetCanvas fresh(fresh_root.get());
  EXPECT_EQ(Paint(&fresh, 60, 20), wider);
}

// The canvas keeps what it measured and elided for a text, a font and a
// width; a new text is measured and cut anew.
TEST_F(WidgetCanvasTest, ATextIsMeasuredAndElidedAnewWhenItChanges) {
  auto text = std::make_shared<framework::MutableObservable>(
      Variant(std::string("A line far too long to fit in the canvas")));
  auto make = [text] {
    return [text] {
      KLRow(klui::Arrangement::Start(klui::Dp(0)), klui::Alignment::CenterVertically(),
            klui::RowModifier().Height(klui::Dp(20)),
            [text] {
              KLText(KLValue<std::string>(std::weak_ptr<framework::MutableObservable>(text)),
                     klui::TextModifier()
                         .Color(KLValue<klui::Color>(klui::Color(0xFF000000u)))
                         .FontSize(klui::TextUnit{12.0, 1})
                         .Overflow(klui::TextOverflow::kEllipsis),
                     Env());
            },
            Env());
    };
  };
  std::unique_ptr<View> root = Build(make());
  klui::WidgetCanvas canvas(root.get());
  const QImage long_shot = Paint(&canvas, 80, 20);
  const View* line = FirstOfKind(root.get(), ViewKind::kText);
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->frame().width, 80.0);

  text->Set(Variant(std::string("Hi")));
  const QImage short_shot = Paint(&canvas, 80, 20);
  EXPECT_LT(line->frame().width, 40.0);
  EXPECT_NE(short_shot, long_shot);
  std::unique_ptr<View> fresh_root = Build(make());
  klui::WidgetCanvas fresh(fresh_root.get());
  EXPECT_EQ(Paint(&fresh, 80, 20), short_shot);

  text->Set(Variant(std::string("A line far too long to fit in the canvas")));
  EXPECT_EQ(Paint(&canvas, 80, 20), long_shot);
}

// A fetched picture that gives its view a size is laid out as it comes in,
// before any paint asks.
TEST_F(WidgetCanvasTest, AFetchedPictureIsLaidOutAsItComesIn) {
  host::testing::LoopbackHttpServer server;
  QImage wide(30, 10, QImage::Format_ARGB32);
  wide.fill(kBlue);
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&buffer, "PNG"));
  }
  server.Serve("/wide.png", bytes.toStdString());
  const std::string url = server.Url("/wide.png");
  std::unique_ptr<View> root = Build([url] {
    klui::component::Image(KLValue<std::string>(url), klui::component::ImageModifier(),
                           klui::Drawable::Empty());
  });
  klui::WidgetCanvas canvas(root.get());
  canvas.resize(100, 40);
  canvas.RequestPictures();
  ASSERT_EQ(canvas.pictures_loading(), 1);
  QElapsedTimer waited;
  waited.start();
  while (canvas.pictures_loading() > 0 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(canvas.pictures_loading(), 0);
  const View* image = FirstOfKind(root.get(), ViewKind::kComponentImage);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(root->layout_stale());
  EXPECT_DOUBLE_EQ(image->frame().width, 30.0);
  EXPECT_DOUBLE_EQ(image->frame().height, 10.0);
  EXPECT_EQ(Paint(&canvas, 100, 40).pixel(5, 5), kBlue);
}

// A canvas keeps the pictures its tree uses and a few it used last. After
// another canvas showed, one by one, more addresses than the layout keeps
// sizes of, its oldest is fetched again and its last few are not, and a
// canvas that showed one picture throughout fetched it once and lays it
// out again at its size.
TEST_F(WidgetCanvasTest, ACanvasKeepsThePicturesItUsesAndAFewBesides) {
  host::testing::LoopbackHttpServer server;
  QFile halves(QString::fromStdString(path_));
  ASSERT_TRUE(halves.open(QIODevice::ReadOnly));
  const std::string bytes = halves.readAll().toStdString();
  const int count = static_cast<int>(klui::kMaxFetchedPictureSizes) + 8;
  auto path = [](int i) { return "/p" + std::to_string(i) + ".png"; };
  auto address = [&](int i) { return server.Url(path(i)); };
  for (int i = 0; i < count; ++i) server.Serve(path(i), bytes);
  server.Serve("/always.png", bytes);
  auto picture_of = [this](KLValue<std::string> url) {
    return Build([url] {
      klui::component::Image(url, klui::component::ImageModifier(), klui::Drawable::Empty());
    });
  };
  auto arrived = [](klui::WidgetCanvas* canvas) {
    canvas->Settle();
    canvas->RequestPictures();
    QElapsedTimer waited;
    waited.start();
    while (canvas->pictures_loading() > 0 && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    canvas->Settle();
    return canvas->pictures_loading() == 0;
  };
  std::unique_ptr<View> still_root = picture_of(KLValue<std::string>(server.Url("/always.png")));
  klui::WidgetCanvas still(still_root.get());
  still.resize(100, 40);
  ASSERT_TRUE(arrived(&still));
  const View* still_picture = FirstOfKind(still_root.get(), ViewKind::kComponentImage);
  ASSERT_NE(still_picture, nullptr);
  ASSERT_DOUBLE_EQ(still_picture->frame().width, 20.0);

  auto url = std::make_shared<framework::MutableObservable>(Variant(address(0)));
  std::unique_ptr<View> root =
      picture_of(KLValue<std::string>(std::weak_ptr<framework::MutableObservable>(url)));
  klui::WidgetCanvas canvas(root.get());
  canvas.resize(100, 40);
  auto show = [&](int i) {
    url->Set(Variant(address(i)));
    return arrived(&canvas);
  };
  for (int i = 0; i < count; ++i) ASSERT_TRUE(show(i)) << i;
  EXPECT_FALSE(klui::ImageSourceSize(address(0), nullptr));

  still.resize(90, 40);
  still.Settle();
  EXPECT_DOUBLE_EQ(still_picture->frame().width, 20.0);
  EXPECT_EQ(server.RequestCount("/always.png"), 1u);

  const int recent = count - 1 - static_cast<int>(klui::PictureLoader::kMaxKept) / 2;
  ASSERT_TRUE(show(recent));
  ASSERT_TRUE(show(0));
  EXPECT_EQ(server.RequestCount(path(recent)), 1u);
  EXPECT_EQ(server.RequestCount(path(0)), 2u);

  // The host's reset forgets the sizes, as a fresh process knows none.
  ASSERT_TRUE(klui::ImageSourceSize(address(0), nullptr));
  host::testing::ResetHost();
  EXPECT_FALSE(klui::ImageSourceSize(address(0), nullptr));
}

// A fetched picture is drawn, with its decoding, for where its view shows
// it. What the canvas lays down then is what drawing the picture anew
// paints, and a picture moved or changed later is drawn anew.
TEST_F(WidgetCanvasTest, AFetchedPictureDrawnForItsPlaceLooksAsIfDrawnAnew) {
  host::testing::LoopbackHttpServer server;
  auto serve = [&](const std::string& name, int shift) {
    QImage picture(96, 40, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, y, qRgba((x * 255) / 96, (y * 255) / 40, (x * 5 + shift) % 256, 255));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "PNG"));
    server.Serve("/" + name, bytes.toStdString());
    QFile file(dir_.filePath(QString::fromStdString(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return std::make_pair(server.Url("/" + name), file.fileName().toStdString());
  };
  const auto [first_url, first_file] = serve("first.png", 0);
  const auto [second_url, second_file] = serve("second.png", 90);
  auto banner = [](std::shared_ptr<framework::MutableObservable> url) {
    return RoundedPicture(std::move(url), 8, 37, klui::ContentScale::kCrop);
  };
  auto url = std::make_shared<framework::MutableObservable>(Variant(first_url));
  std::unique_ptr<View> root = Build(banner(url));
  klui::WidgetCanvas canvas(root.get());
  auto arrived = [&canvas] {
    QElapsedTimer waited;
    waited.start();
    while (canvas.pictures_loading() > 0 && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return canvas.pictures_loading() == 0;
  };
  // What a canvas makes of the same picture read from a file, at once.
  auto drawn_anew = [&](const std::string& file, int width) {
    auto local = std::make_shared<framework::MutableObservable>(Variant(file));
    std::unique_ptr<View> fresh_root = Build(banner(local));
    klui::WidgetCanvas fresh(fresh_root.get());
    return Paint(&fresh, width, 37);
  };

  Paint(&canvas, 93, 37);
  ASSERT_TRUE(arrived());
  const QImage fetched = Paint(&canvas, 93, 37);
  EXPECT_EQ(fetched, drawn_anew(first_file, 93));
  EXPECT_NE(fetched, drawn_anew(second_file, 93));

  EXPECT_EQ(Paint(&canvas, 71, 37), drawn_anew(first_file, 71));

  url->Set(Variant(second_url));
  Paint(&canvas, 71, 37);
  ASSERT_TRUE(arrived());
  EXPECT_EQ(Paint(&canvas, 71, 37), drawn_anew(second_file, 71));
}

// On a screen of ratio 2 a rounded layer is painted in device pixels: its
// title's glyph edges are the ones the same title gets drawn directly.
TEST_F(WidgetCanvasTest, ARoundedLayerIsPaintedAtTheDevicePixelRatio) {
  auto titled = [](bool rounded) {
    return [rounded] {
      klui::BoxModifier fill = klui::BoxModifier().Fill(klui::KLFill{klui::KLFill::kWidth, 1.0});
      KLBox(rounded ? std::move(fill).Clip(klui::Shape::RoundedRectShape(klui::Dp(8)))
                    : std::move(fill),
            [] {
              KLRow(klui::Arrangement::Start(klui::Dp(0)), klui::Alignment::CenterVertically(),
                    klui::RowModifier().Height(klui::Dp(40)).PaddingStart(klui::Dp(10)),
                    [] {
                      KLText(KLValue<std::string>(std::string("Meet better")),
                             klui::TextModifier()
                                 .Color(KLValue<klui::Color>(klui::Color(0xFF000000u)))
                                 .FontSize(klui::TextUnit{16.0, 1}),
                             Env());
                    },
                    Env());
            },
            Env());
    };
  };
  std::unique_ptr<View> layered_root = Build(titled(true));
  std::unique_ptr<View> direct_root = Build(titled(false));
  klui::WidgetCanvas layered(layered_root.get());
  klui::WidgetCanvas direct(direct_root.get());
  const QImage through_layer = Paint(&layered, 120, 40, 2);
  const QImage drawn_directly = Paint(&direct, 120, 40, 2);

  const View* title = FirstOfKind(layered_root.get(), ViewKind::kText);
  ASSERT_NE(title, nullptr);
  const QRect title_pixels(static_cast<int>(title->frame().x * 2),
                           static_cast<int>(title->frame().y * 2),
                           static_cast<int>(title->frame().width * 2),
                           static_cast<int>(title->frame().height * 2));
  ASSERT_GT(title_pixels.width(), 40);
  int edges = 0;
  for (int y = title_pixels.top(); y <= title_pixels.bottom(); ++y) {
    for (int x = title_pixels.left(); x <= title_pixels.right(); ++x) {
      ASSERT_EQ(through_layer.pixel(x, y), drawn_directly.pixel(x, y)) << x << ", " << y;
      const int alpha = qAlpha(drawn_directly.pixel(x, y));
      edges += alpha > 0 && alpha < 255 ? 1 : 0;
    }
  }
  EXPECT_GT(edges, 50);

  // The layer itself, as a paint at ratio 2 keeps it.
  const View* box = FirstOfKind(layered_root.get(), ViewKind::kBox);
  ASSERT_NE(box, nullptr);
  klui::LayerCache layers;
  QImage target(240, 80, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(2);
  target.fill(Qt::transparent);
  {
    QPainter painter(&target);
    klui::PaintTree(&painter, layered_root.get(), nullptr, nullptr, &layers);
  }
  const QImage* layer = layers.Find(box, klui::FrameRect(box), 2.0);
  ASSERT_NE(layer, nullptr);
  EXPECT_DOUBLE_EQ(layer->devicePixelRatioF(), 2.0);
  EXPECT_EQ(layer->size(), QSize(240, 80));
  EXPECT_EQ(layers.Find(box, klui::FrameRect(box), 1.0), nullptr);
}

}  // namespace
