// The home banner as a person sees it on the canvas the host draws its
// declarative widget on: sampled colours of the body, its rounded corners,
// the light theme's picture and the dark theme's plain colour; clicks
// where a pointer lands, the close icon following the pointer, and the
// cursor over each part.
#include <gtest/gtest.h>

#include <QColor>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QTemporaryDir>

#include <cstddef>
#include <string>
#include <vector>

#include "host/framework/navigation_control.h"
#include "host/klui/host_resources.h"
#include "klui/drawable.h"
#include "tests/module/banner_test_support.h"
#include "tests/qtview/hostile_pictures.h"

namespace advertisements {
namespace testing {
namespace {

constexpr char kTitle[] = "home_banner_title";
constexpr char kDetail[] = "home_banner_detail_btn";
constexpr char kBackground[] = "home_banner_background_button";
constexpr char kClose[] = "home_banner_close_button";

constexpr QRgb kLightBody = 0xFF3366CCu;
constexpr QRgb kDarkBody = 0xFF202830u;
constexpr QRgb kPicture = 0xFF10C040u;

// A solid local picture, as a path.
std::string SolidPicture(const QTemporaryDir& dir, const char* name, QRgb colour, int w, int h) {
  QImage picture(w, h, QImage::Format_ARGB32);
  picture.fill(QColor::fromRgba(colour));
  const QString path = dir.filePath(name);
  EXPECT_TRUE(picture.save(path, "PNG"));
  return path.toStdString();
}

// A banner whose texts sit far from the sampled points: (200, 4) is body.
Variant ColouredBanner(const std::string& background_picture) {
  Variant banner = NewBanner();
  banner.Set("banner_bg_color", "#FF3366CC");
  banner.Set("banner_bg_color_dark", "#FF202830");
  banner.Set("banner_bg_url", background_picture);
  return banner;
}

class BannerCanvasTest : public BannerLayoutTest {
 protected:
  QRgb Pixel(int x, int y) { return Shot().pixel(x, y); }

  std::vector<int> Actions() const {
    std::vector<int> actions;
    for (const host::ViewModelOutput& output : outputs_) {
      if (output.kind != host::ViewModelOutput::Kind::kAction) continue;
      actions.push_back(output.id);
      EXPECT_FALSE(output.has_value);
    }
    return actions;
  }

  Qt::CursorShape CursorAt(const QPointF& at) {
    Mouse(QEvent::MouseMove, at);
    return Canvas()->cursor().shape();
  }

  QTemporaryDir dir_;
};

TEST_F(BannerCanvasTest, CanvasIsAsHighAsTheBannerInItsForm) {
  ShowLayout(NewBanner());
  EXPECT_EQ(Canvas()->size(), QSize(400, 72));
  Variant centre = NewBanner();
  centre.Set("is_center_icon_banner", true);
  Publish(centre);
  EXPECT_EQ(Canvas()->height(), 64);
  EXPECT_EQ(shown_->frame()->height(), 64);
}

TEST_F(BannerCanvasTest, BodyColourFillsTheRoundedBanner) {
  SwitchTheme(2);
  ShowLayout(ColouredBanner(ServedPicture("/bg.png", kPicture, 40, 40)));
  const QImage shot = Shot();
  ASSERT_EQ(shot.size(), QSize(400, 72));
  EXPECT_EQ(shot.pixel(200, 4), kDarkBody);
  EXPECT_EQ(shot.pixel(8, 8), kDarkBody);
  EXPECT_EQ(shot.pixel(391, 63), kDarkBody);
  // Outside the 8-wide rounding of every corner nothing is drawn.
  for (const QPoint corner : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 71), QPoint(399, 71)})
    EXPECT_EQ(qAlpha(shot.pixel(corner)), 0) << corner.x() << "," << corner.y();
  // Along the edges between the corners the body reaches the border.
  EXPECT_EQ(shot.pixel(200, 71), kDarkBody);
  EXPECT_EQ(shot.pixel(0, 36), kDarkBody);
}

TEST_F(BannerCanvasTest, LightThemeShowsTheBackgroundPictureOverTheColour) {
  ShowLayout(ColouredBanner(ServedPicture("/bg.png", kPicture, 40, 40)));
  LoadPictures();
  // Cropped to cover the whole body, under the rounded corners.
  EXPECT_EQ(Pixel(200, 4), kPicture);
  EXPECT_EQ(Pixel(2, 36), kPicture);
  EXPECT_EQ(Pixel(398, 70 - 8), kPicture);
  EXPECT_EQ(qAlpha(Pixel(0, 0)), 0);
  SwitchTheme(2);
  EXPECT_EQ(Pixel(200, 4), kDarkBody);
  SwitchTheme(1);
  EXPECT_EQ(Pixel(200, 4), kPicture);
}

TEST_F(BannerCanvasTest, PictureThatCannotBeShownLeavesTheBodyColour) {
  QTemporaryDir dir;
  QFile text(dir.filePath("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is no picture");
  text.close();
  // A picture that claims 20000 by 20000 pixels: refused before decoding.
  QByteArray huge("BM", 2);
  auto put32 = [&huge](uint32_t v) {
    for (int i = 0; i < 4; ++i) huge.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto put16 = [&huge](uint16_t v) {
    huge.append(static_cast<char>(v & 0xFF));
    huge.append(static_cast<char>(v >> 8));
  };
  put32(54 + 16);
  put32(0);
  put32(54);
  put32(40);
  put32(20000);
  put32(20000);
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  huge.append(QByteArray(16, '\0'));
  QFile huge_file(dir.filePath("huge.bmp"));
  ASSERT_TRUE(huge_file.open(QIODevice::WriteOnly));
  huge_file.write(huge);
  huge_file.close();
  for (const std::string& source :
       {std::string("/no/such/picture.png"), text.fileName().toStdString(),
        huge_file.fileName().toStdString(), std::string("https://cdn.test/bg.png"),
        std::string("ftp://127.0.0.1/bg.png"), std::string("")}) {
    SCOPED_TRACE(source);
    ShowLayout(ColouredBanner(source));
    EXPECT_EQ(Pixel(200, 4), kLightBody);
    // Another host is refused at once: nothing is fetched.
    EXPECT_EQ(Canvas()->pictures_loading(), 0);
    shown_.reset();
  }
}

// A banner's picture is what a server sends: it is read by its content as a
// PNG, JPEG or GIF only. Anything else leaves the body colour, as a broken
// picture does, and nothing of what it names is read, waited on, decoded or
// drawn.
TEST_F(BannerCanvasTest, APictureIsReadByItsContentAsPngJpegOrGifOnly) {
  std::vector<hostile::Picture> pictures;
  ASSERT_NO_FATAL_FAILURE(hostile::Write(dir_.path(), &pictures));
  for (const hostile::Picture& picture : pictures) {
    // A pipe is only named: nothing can be served of it.
    if (picture.pipe) continue;
    SCOPED_TRACE(picture.name);
    ShowLayout(ColouredBanner(Served("/" + QFileInfo(picture.path).fileName().toStdString(),
                                     picture.Bytes())));
    LoadPictures();
    const QImage shot = Shot();
    EXPECT_FALSE(hostile::Holds(shot, hostile::kLocalColour));
    if (picture.kind == hostile::Kind::kRefused) {
      EXPECT_EQ(shot.pixel(200, 4), kLightBody);
    } else {
      EXPECT_NE(shot.pixel(200, 4), kLightBody);
    }
    shown_.reset();
  }
}

// The banner's picture addresses come from the backend: one naming a file
// or a path of this machine is not handed to the picture at all, whatever
// the file holds, and the placeholder shows. The banner data keeps it.
TEST_F(BannerCanvasTest, PictureAddressesOfThisMachineShowThePlaceholder) {
  const std::string local = SolidPicture(dir_, "local.png", kPicture, 128, 64);
  const struct {
    const char* key;
    const char* ui_key;
    bool centre_icon;
    size_t node;  // among the body's pictures: the background first
    QPoint inside;
  } pictures[] = {
      {"banner_bg_url", "OperatingBannerBannerShowFields_kStringBannerBgUrl", false, 0,
       {200, 4}},
      {"banner_right_icon_url", "OperatingBannerBannerShowFields_kStringBannerRightIconUrl",
       false, 1, {32, 36}},
      {"banner_center_icon_url", "OperatingBannerBannerShowFields_kStringBannerCenterIconUrl",
       true, 1, {200, 32}},
  };
  for (const auto& picture : pictures) {
    for (const std::string& address : {std::string("file:///etc/passwd"),
                                       std::string("/etc/hostname"), local,
                                       "file://" + local}) {
      SCOPED_TRACE(std::string(picture.key) + " " + address);
      Variant banner = ColouredBanner("");
      banner.Set("is_center_icon_banner", picture.centre_icon);
      banner.Set(picture.key, address);
      ShowLayout(banner);
      EXPECT_EQ(Ui().GetString(picture.ui_key), address);
      const std::vector<const klui::View*> images = OfKind(klui::ViewKind::kComponentImage);
      ASSERT_EQ(images.size(), 2u);
      EXPECT_EQ(images[picture.node]->Property("url").AsStr(), "");
      EXPECT_EQ(Pixel(picture.inside.x(), picture.inside.y()), kLightBody);
      EXPECT_EQ(Canvas()->pictures_loading(), 0);
      shown_.reset();
    }
  }
}

TEST_F(BannerCanvasTest, ColourThatDoesNotParseIsTransparent) {
  SwitchTheme(2);
  Variant banner = ColouredBanner("");
  banner.Set("banner_bg_color_dark", "dark blue");
  ShowLayout(banner);
  EXPECT_EQ(qAlpha(Pixel(200, 4)), 0);
  EXPECT_EQ(qAlpha(Pixel(8, 8)), 0);
}

TEST_F(BannerCanvasTest, OldBannerDrawsNothing) {
  ShowLayout(OldBanner());
  klui::WidgetCanvas* canvas = Canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->height(), 0);
  EXPECT_EQ(canvas->ButtonAt(QPointF(200, 36)), nullptr);
}

TEST_F(BannerCanvasTest, TitleIsDrawnInItsColourInsideItsFrame) {
  Variant banner = ColouredBanner("");
  banner.Set("title", "WWWWWWWW");
  banner.Set("title_color", "#FFFF0000");
  ShowLayout(banner);
  const klui::Rect f = Node(kTitle)->frame();
  const QImage shot = Shot();
  int title_pixels = 0;
  int outside = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      // Text pixels blend the title's red into the body's blue.
      if (qRed(p) > 0x80 && qGreen(p) < 0x70 && qBlue(p) < 0xA0) {
        const bool inside = x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height;
        (inside ? title_pixels : outside)++;
      }
    }
  }
  EXPECT_GT(title_pixels, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(BannerCanvasTest, LongTitleEndsInsideTheColumn) {
  Variant banner = ColouredBanner("");
  banner.Set("title", std::string(200, 'W'));
  banner.Set("title_color", "#FFFF0000");
  ShowLayout(banner);
  const QImage shot = Shot();
  // The column ends 18 before the banner's end; nothing red beyond it.
  for (int y = 14; y < 34; ++y) {
    for (int x = 400 - 18; x < 400; ++x) EXPECT_LT(qRed(shot.pixel(x, y)), 0x80) << x << "," << y;
  }
}

TEST_F(BannerCanvasTest, ClicksReachTheViewModelWhereThePointerLands) {
  ShowLayout(NewBanner());
  Canvas();
  host::ResetNavigation();
  outputs_.clear();
  ClickTag(kDetail);
  EXPECT_EQ(Actions(), std::vector<int>{kActionBannerClick});
  // The detail's click takes the banner's route.
  ASSERT_EQ(host::PagePushes().size(), 1u);
  EXPECT_EQ(host::PagePushes()[0].address, "zorvan://page/home");
  outputs_.clear();
  ClickTag(kBackground);
  EXPECT_EQ(Actions(), std::vector<int>{kActionBannerClick});
  outputs_.clear();
  // The close button lies over the whole-banner button and takes the click.
  ClickTag(kClose);
  EXPECT_EQ(Actions(), std::vector<int>{kActionBannerClose});
}

TEST_F(BannerCanvasTest, NoClickWithoutAButtonOrAReleaseOnIt) {
  host_.SetConfig("adv_ability", "adv_home_banner_whole_area_clickable", false);
  ShowLayout(NewBanner());
  Canvas();
  outputs_.clear();
  // The title: the whole-banner button is hidden, nothing else is there.
  ClickTag(kTitle);
  ClickAt(QPointF(2, 2));
  ClickAt(QPointF(200, 70));
  // Pressed on the detail, released on the title.
  const klui::Rect d = Node(kDetail)->frame();
  Mouse(QEvent::MouseButtonPress, QPointF(d.x + 2, d.y + 2));
  Mouse(QEvent::MouseMove, QPointF(100, 20));
  Mouse(QEvent::MouseButtonRelease, QPointF(100, 20));
  // Pressed off the close button, released on it.
  Mouse(QEvent::MouseButtonPress, QPointF(300, 8));
  Mouse(QEvent::MouseButtonRelease, QPointF(392, 8));
  EXPECT_TRUE(Actions().empty());
  // Outside the rounded corner of the close button's place.
  ClickAt(QPointF(399.5, 0.5));
  EXPECT_TRUE(Actions().empty());
}

TEST_F(BannerCanvasTest, CloseIconFollowsThePointer) {
  ShowLayout(NewBanner());
  shown_->resources()->SetDrawable(
      klui::kDrawableCloseActive,
      klui::Drawable::FromSource(SolidPicture(dir_, "active.png", 0xFFFF0000u, 16, 16)));
  shown_->resources()->SetDrawable(
      klui::kDrawableClose,
      klui::Drawable::FromSource(SolidPicture(dir_, "close.png", 0xFF0000FFu, 16, 16)));
  const QPointF on_close(392, 8);
  const QPointF away(200, 36);
  Mouse(QEvent::MouseMove, on_close);
  EXPECT_EQ(Pixel(392, 8), 0xFFFF0000u) << "hover";
  Mouse(QEvent::MouseButtonPress, on_close);
  EXPECT_EQ(Pixel(392, 8), 0xFFFF0000u) << "pressed";
  // Dragged off while pressed, the icon is back to its normal form.
  Mouse(QEvent::MouseMove, away);
  EXPECT_EQ(Pixel(392, 8), 0xFF0000FFu) << "pressed elsewhere";
  Mouse(QEvent::MouseButtonRelease, away);
  Mouse(QEvent::MouseMove, on_close);
  EXPECT_EQ(Pixel(392, 8), 0xFFFF0000u) << "hover again";
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(Canvas(), &leave);
  EXPECT_EQ(Pixel(392, 8), 0xFF0000FFu) << "left";
}

TEST_F(BannerCanvasTest, CursorIsTheTopmostButtons) {
  ShowLayout(NewBanner());
  const klui::Rect d = Node(kDetail)->frame();
  EXPECT_EQ(CursorAt(QPointF(d.x + d.width / 2, d.y + d.height / 2)), Qt::PointingHandCursor);
  EXPECT_EQ(CursorAt(QPointF(100, 20)), Qt::PointingHandCursor) << "whole banner";
  EXPECT_EQ(CursorAt(QPointF(392, 8)), Qt::ArrowCursor) << "close button";
  shown_.reset();
  host_.SetConfig("adv_ability", "adv_home_banner_whole_area_clickable", false);
  ShowLayout(NewBanner());
  EXPECT_EQ(CursorAt(QPointF(100, 20)), Qt::ArrowCursor) << "no button";
  EXPECT_EQ(CursorAt(QPointF(d.x + d.width / 2, d.y + d.height / 2)), Qt::PointingHandCursor);
}

TEST_F(BannerCanvasTest, DetailArrowIsTintedWithTheDetailColour) {
  Variant banner = ColouredBanner("");
  banner.Set("detail", "");
  banner.Set("detail_color", "#FF00FF00");
  ShowLayout(banner);
  const QImage shot = Shot();
  // The arrow at (W - 26, 40, 8, 16): some pixels are its green.
  int green = 0;
  for (int y = 40; y < 56; ++y) {
    for (int x = 400 - 26; x < 400 - 18; ++x) {
      const QRgb p = shot.pixel(x, y);
      if (qGreen(p) > 0xC0 && qRed(p) < 0x60) ++green;
    }
  }
  EXPECT_GT(green, 4);
}

TEST_F(BannerCanvasTest, ClickThatTakesTheBannerAwayEndsQuietly) {
  ShowLayout(NewBanner());
  Canvas();
  // The host hides the contribution as soon as the close reaches it.
  const int observer = host::AddViewModelObserver([this](const host::ViewModelOutput& output) {
    if (output.kind == host::ViewModelOutput::Kind::kAction && output.id == kActionBannerClose)
      shown_->Hide();
  });
  ClickTag(kClose);
  host::RemoveViewModelObserver(observer);
  EXPECT_TRUE(shown_->hidden());
}

}  // namespace
}  // namespace testing
}  // namespace advertisements
