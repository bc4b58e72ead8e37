// The easter egg's widgets: the tree the view builds into the host's
// container, and how toast and pendant values fill and place it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QMovie>
#include <QTemporaryDir>

#include "host/qtkit/widget_kit_control.h"
#include "tests/qtview/easter_egg_view_support.h"
#include "tests/qtview/hostile_pictures.h"

namespace egg_view_test {
namespace {

// The sheet every toast text label is expected to carry: a fixed 12 px font and the toast's colour
// put in for %1. The tests compare whole sheet strings, so this text must match what the view sets
// character for character.
constexpr char kTextSheet[] = "font-size: 12px;color:%1";

QString Sheet(const char* colour) { return QString(kTextSheet).arg(colour); }

// The bubble's expected sheet, scoped to the BubbleContainer object name. Its 18 px radius is half
// the 36 px bubble height checked below, so both ends of the bubble are fully round.
QString BubbleSheet(const char* colour) {
  return QString(
             "#BubbleContainer{border: 1px solid #D3D6DB;border-radius: 18px;"
             "background-color:%1}")
      .arg(colour);
}

// Appends part to itself times times with +=, so one body serves std::string and QString alike;
// zero or a negative count gives an empty value. Example: Repeated(std::string("ab"), 3) gives
// "ababab".
template <typename Text>
Text Repeated(const Text& part, int times) {
  Text out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}
// String literals resolve to this overload, because a Text deduced as a char array could not be
// default-constructed or appended to.
std::string Repeated(const char* part, int times) { return Repeated(std::string(part), times); }

// The row width the view should give the body, from the labels' current size hints: 62 px before
// the content, 16 px between content and link, and 12 px after the link. Example: hints of 100 and
// 30 give 62 + 100 + 16 + 30 + 12 = 220. It reads sizeHint at the moment of the call, so call it
// only after the toast has set the texts.
int RowWidth(EggView& egg) {
  return 62 + egg.content()->sizeHint().width() + 16 + egg.link()->sizeHint().width() + 12;
}

TEST(EasterEggViewWidgetsTest, BuildsTheHiddenTreeOnceIntoTheHostsContainer) {
  EggView egg;
  // Counted after EggView's constructor has made the container, so the difference after Show is
  // only what the build adds.
  const int widgets_before = QApplication::allWidgets().size();
  egg.Show();
  QWidget* frame = egg.frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->parentWidget(), egg.container());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(frame->objectName(), kFrameName);
  EXPECT_EQ(frame->styleSheet(), "#AdEasterPanel{background-color: transparent; border: none;}");
  // Equal minimum and maximum fix the frame's height at 66, which is the bubble's top at 30 plus
  // its 36 px height.
  EXPECT_EQ(frame->minimumHeight(), 66);
  EXPECT_EQ(frame->maximumHeight(), 66);
  // Frame, bubble, its row, two texts, picture, logo, close button.
  EXPECT_EQ(QApplication::allWidgets().size(), widgets_before + 8);

  ASSERT_TRUE(egg.bubble() && egg.body() && egg.content() && egg.link() && egg.picture() &&
              egg.logo() && egg.close());
  EXPECT_EQ(egg.bubble()->pos(), QPoint(16, 30));
  EXPECT_EQ(egg.bubble()->height(), 36);
  EXPECT_EQ(egg.body()->height(), 36);
  EXPECT_TRUE(egg.body()->testAttribute(Qt::WA_TranslucentBackground));
  // The 60×50 picture starts at the bubble's x of 16 and overlaps its left end; it reaches y 64,
  // inside the 66 px frame.
  EXPECT_EQ(egg.picture()->geometry(), QRect(16, 14, 60, 50));
  EXPECT_TRUE(egg.picture()->hasScaledContents());
  EXPECT_TRUE(egg.picture()->testAttribute(Qt::WA_TranslucentBackground));
  // At x 0 and 30 px wide with right alignment, the logo's text ends at x 30. A collapse moves it,
  // and a later toast puts it back here.
  EXPECT_EQ(egg.logo()->geometry(), QRect(0, 8, 30, 16));
  EXPECT_EQ(egg.logo()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(egg.logo()->objectName(), "adLogoText");
  EXPECT_EQ(egg.logo()->styleSheet(),
            "#adLogoText{background-color:#00000000;color:#ccb0b6c3;font-size:10px;border:none;}");
  EXPECT_EQ(egg.close()->size(), QSize(16, 16));
  for (QWidget* clickable : {static_cast<QWidget*>(egg.link()),
                             static_cast<QWidget*>(egg.picture()),
                             static_cast<QWidget*>(egg.close())}) {
    EXPECT_EQ(clickable->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_NE(egg.content()->cursor().shape(), Qt::PointingHandCursor);
  // Stacking: the close button over everything, the picture over the bubble.
  const QObjectList& order = frame->children();
  EXPECT_LT(order.indexOf(egg.bubble()), order.indexOf(egg.picture()));
  EXPECT_LT(order.indexOf(egg.picture()), order.indexOf(egg.logo()));
  EXPECT_LT(order.indexOf(egg.logo()), order.indexOf(egg.close()));

  // The host watches the close button, the texts, the picture and the logo.
  const std::vector<QWidget*> watched = host::qtkit::MonitoredWidgets();
  EXPECT_EQ(watched, (std::vector<QWidget*>{egg.close(), egg.content(), egg.picture(),
                                             egg.link(), egg.logo()}));

  // A second CreateFrame on the same container hands back the existing frame; the unchanged widget
  // count on the next line confirms that no second tree was built.
  EXPECT_EQ(egg.ui()->CreateFrame(egg.container(), nullptr), frame);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets_before + 8);
}

TEST(EasterEggViewWidgetsTest, ToastFillsTextsStylesAndLaysTheRowOut) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData("Collect your coupon", "Open"));
  ASSERT_TRUE(egg.frame()->isVisible());
  EXPECT_EQ(egg.content()->text(), "Collect your coupon");
  EXPECT_EQ(egg.link()->text(), "Open");
  EXPECT_EQ(egg.content()->styleSheet(), Sheet("#333333"));
  EXPECT_EQ(egg.link()->styleSheet(), Sheet("#FF6600"));
  EXPECT_EQ(egg.bubble()->objectName(), "BubbleContainer");
  EXPECT_EQ(egg.bubble()->styleSheet(), BubbleSheet("#FFF4E0"));
  EXPECT_EQ(egg.logo()->text(), "AD");
  // The logo colour comes back lowercased, while the text colours keep the toast's spelling. The
  // logo colour therefore goes through a colour conversion, and the text colours are passed on as
  // given.
  EXPECT_EQ(egg.logo()->styleSheet(),
            "#adLogoText{background-color:#00000000;color:#ff0000ff;font-size:10px;border:none;}");

  // Measured straight after the toast, before any time passes: the row takes its final width at
  // once, and the opening bubble animates around it.
  const int row = RowWidth(egg);
  EXPECT_EQ(egg.body()->width(), row);
  egg.Advance(500);
  EXPECT_EQ(egg.bubble()->geometry(), QRect(16, 30, row, 36));
  EXPECT_EQ(egg.content()->geometry().left(), 62);
  // QRect::right() is left + width - 1, hence the +1: the link ends 12 px before the row's end.
  EXPECT_EQ(egg.link()->geometry().right() + 1, row - 12);
  // The frame is the bubble's 16 px offset plus the row width, with nothing to the right. The 16
  // px close button sits in the frame's top-right corner at y 3.
  EXPECT_EQ(egg.frame()->width(), 16 + row);
  EXPECT_EQ(egg.close()->geometry(), QRect(16 + row - 16, 3, 16, 16));

  // Painted: the bubble's own colour inside its tail, the frame transparent
  // above it.
  const QColor tail = egg.PixelAt(QPoint(16 + row - 6, 48));
  EXPECT_EQ(tail.name(), "#fff4e0");
  EXPECT_EQ(egg.PixelAt(QPoint(16 + row / 2, 10)).alpha(), 0);
}

TEST(EasterEggViewWidgetsTest, MissingOrInvalidColoursDrawTheDefaults) {
  struct Case {
    const char* name;
    Variant colour;
  };
  // Each case puts one value into all four colour keys. A null Variant stands for removing the
  // keys rather than setting them to null.
  const Case cases[] = {
      {"absent", Variant()},
      {"empty", ""},
      {"a sheet fragment", "red; background-image: url(/etc/passwd)"},
      {"no colour", "notacolour"},
      {"a short hex", "#12"},
      {"a number", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EggView egg;
    egg.Show();
    Variant data = ToastData();
    for (const char* key : {"content_color", "link_text_color", "background_color",
                            "adv_logo_text_color"}) {
      // An absent key is simulated by erasing it from a copy of the map and rebuilding data from
      // that copy.
      if (c.colour.IsNull()) {
        Variant::Map map = data.AsMap();
        map.erase(key);
        data = Variant(map);
      } else {
        data.Set(key, c.colour);
      }
    }
    egg.Toast(data);
    // The fallbacks: black text and a white bubble. The logo keeps the built-in colour already
    // checked at build time.
    EXPECT_EQ(egg.content()->styleSheet(), Sheet("#000000"));
    EXPECT_EQ(egg.link()->styleSheet(), Sheet("#000000"));
    EXPECT_EQ(egg.bubble()->styleSheet(), BubbleSheet("#FFFFFF"));
    EXPECT_EQ(egg.logo()->styleSheet(),
              "#adLogoText{background-color:#00000000;color:#ccb0b6c3;font-size:10px;border:none;}");
    egg.Advance(500);
    // geometry().right() - 5 is the same point 6 px inside the bubble's right end that the fill
    // tests sample.
    EXPECT_EQ(egg.PixelAt(QPoint(egg.bubble()->geometry().right() - 5, 48)).name(), "#ffffff");
  }
}

TEST(EasterEggViewWidgetsTest, TextsAreShownAsGivenAndSizeTheBubble) {
  const std::string long_text(300, 'w');
  struct Case {
    const char* name;
    std::string content;
  };
  // The cases cover what a label could read other than as plain characters: markup, right-to-left
  // script, newlines, a long run and bytes that are not valid UTF-8.
  const Case cases[] = {
      {"empty", ""},
      {"markup", "<b>bold</b><img src=\"/tmp/x.png\">"},
      {"right to left", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
      {"newlines", "one\ntwo\nthree"},
      {"long", long_text},
      {"not utf-8", "\xff\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EggView egg;
    egg.Show();
    egg.Toast(ToastData(c.content, "Go"));
    // PlainText makes the markup case show its tags literally, instead of styling them or loading
    // the img source.
    EXPECT_EQ(egg.content()->textFormat(), Qt::PlainText);
    // The expectation decodes the same bytes with QString::fromUtf8, so the invalid input must
    // come out exactly as that decoder gives it.
    EXPECT_EQ(egg.content()->text(), QString::fromUtf8(c.content.c_str()));
    egg.Advance(500);
    // The 300-character text is below the thousand-unit cut, so the row, bubble and frame follow
    // the full measured text.
    const int row = RowWidth(egg);
    EXPECT_EQ(egg.bubble()->width(), row);
    EXPECT_EQ(egg.frame()->width(), 16 + row);
    EXPECT_EQ(egg.close()->x(), egg.frame()->width() - 16);
    // Drawn whatever the text: the bubble's fill inside its tail.
    const QImage drawn = egg.frame()->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(QPoint(16 + row - 6, 48)).name(), "#fff4e0");
  }
}

// No window shows more than a thousand units of a text, and laying out or
// painting more costs on every step; the cut never splits a surrogate pair.
TEST(EasterEggViewWidgetsTest, LongTextsReachTheLabelsCutAtAThousandUnits) {
  // 1 << 20 bytes, a megabyte of one-unit characters, far past the cut.
  const std::string megabyte(1 << 20, 'w');
  const std::string smile = "\xf0\x9f\x98\x80";  // two UTF-16 units
  // 1 << 18 repeats of a 4-byte group give another megabyte, this one not valid UTF-8.
  const std::string broken = Repeated("a\xff\xe2\x82", 1 << 18);
  using Label = QFLabel* (EggView::*)() const;
  struct Case {
    const char* name;
    const char* key;
    Label label;
    std::string given;
    QString shown;
  };
  const Case cases[] = {
      {"content", "content", &EggView::content, megabyte, QString(1000, 'w')},
      {"link", "link_text", &EggView::link, megabyte, QString(1000, 'w')},
      {"logo", "adv_logo_text", &EggView::logo, megabyte, QString(1000, 'w')},
      {"a thousand units", "content", &EggView::content, std::string(1000, 'a'),
       QString(1000, 'a')},
      // Cut as the whole text decodes, whatever the bytes.
      {"three-byte characters", "content", &EggView::content, Repeated("\xe2\x82\xac", 1 << 18),
       QString(1000, QChar(0x20AC))},
      {"pairs", "content", &EggView::content, Repeated(smile, 1 << 18),
       Repeated(QString::fromUtf8(smile.c_str()), 500)},
      {"no UTF-8", "content", &EggView::content, broken,
       QString::fromUtf8(broken.data(), static_cast<int>(broken.size())).left(1000)},
      // A thousand units reach furthest into the bytes here: 999 three-byte
      // characters, then a pair the cut leaves out.
      {"a pair across the cut after three-byte characters", "content", &EggView::content,
       Repeated("\xe2\x82\xac", 999) + smile + std::string(2000, 'b'),
       QString(999, QChar(0x20AC))},
      {"a pair across the cut", "content", &EggView::content,
       std::string(999, 'a') + smile + "b", QString(999, 'a')},
      {"a pair just inside", "content", &EggView::content,
       std::string(998, 'a') + smile + "b",
       QString(998, 'a') + QString::fromUtf8(smile.c_str())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EggView egg;
    egg.Show();
    Variant toast = ToastData();
    toast.Set(c.key, c.given);
    egg.Toast(toast);
    // Calls the case's accessor through the member pointer on this egg.
    EXPECT_EQ((egg.*c.label)()->text(), c.shown);
  }
}

// Qt polishes a widget when its posted polish request is delivered, when it
// is measured or shown, or when anyone asks; the view leaves the widgets that
// take their sheets from the toast unpolished until then. Whenever Qt got to
// them, the toast is measured, styled and drawn the same.
TEST(EasterEggViewWidgetsTest, TheFirstToastLooksTheSameWheneverQtPolishedItsWidgets) {
  enum Before { kNothing, kEventsDelivered, kAllPolished };
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"one line", "Collect your coupon"},
      {"newlines", "one\ntwo"},
      {"empty", ""},
      {"mnemonic", "Save & go"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Indexed by the Before values 0 to 2, so each timing's result can be compared with kNothing
    // afterwards.
    QImage drawn[3];
    QRect bubble[3];
    for (Before before : {kNothing, kEventsDelivered, kAllPolished}) {
      SCOPED_TRACE(before);
      EggView egg;
      egg.Show();
      // Delivers the posted polish requests before the toast arrives.
      if (before == kEventsDelivered) QCoreApplication::processEvents();
      if (before == kAllPolished) {
        // Forces polish on the frame and then on every descendant, the furthest case from
        // kNothing.
        egg.frame()->ensurePolished();
        for (QWidget* widget : egg.frame()->findChildren<QWidget*>()) widget->ensurePolished();
      }
      egg.Toast(ToastData(c.content, "Open"));
      // Measured in the sheet's font, as the label measures itself now.
      EXPECT_EQ(egg.content()->font().pixelSize(), 12);
      EXPECT_EQ(egg.link()->font().pixelSize(), 12);
      EXPECT_EQ(egg.body()->width(), RowWidth(egg));
      egg.Advance(500);
      EXPECT_EQ(egg.logo()->font().pixelSize(), 10);
      EXPECT_EQ(egg.content()->palette().color(QPalette::WindowText).name(), "#333333");
      EXPECT_EQ(egg.link()->palette().color(QPalette::WindowText).name(), "#ff6600");
      bubble[before] = egg.bubble()->geometry();
      drawn[before] = egg.frame()->grab().toImage();
    }
    // kNothing is the baseline. Both the bubble's geometry and the full grab must be identical for
    // every timing.
    EXPECT_EQ(bubble[kEventsDelivered], bubble[kNothing]);
    EXPECT_EQ(bubble[kAllPolished], bubble[kNothing]);
    EXPECT_TRUE(drawn[kEventsDelivered] == drawn[kNothing]);
    EXPECT_TRUE(drawn[kAllPolished] == drawn[kNothing]);
  }
}

// The container may place the frame anywhere: the close button meets the
// frame's own right edge.
TEST(EasterEggViewWidgetsTest, AShorterToastNarrowsTheFrameAndMovesTheCloseButton) {
  EggView egg;
  egg.Show();
  // Moving the frame first shows that the close button follows the frame's own right edge,
  // wherever the frame sits.
  egg.frame()->move(100, 20);
  // Sixty characters and a long link make the first row wide. The short second toast must then
  // narrow the frame without moving it.
  egg.Toast(ToastData(std::string(60, 'x'), "Open the long offer"));
  egg.Advance(500);
  const int wide = egg.frame()->width();
  egg.Toast(ToastData("Hi", "Go"));
  egg.Advance(500);
  const int row = RowWidth(egg);
  EXPECT_LT(egg.frame()->width(), wide);
  EXPECT_EQ(egg.frame()->width(), 16 + row);
  EXPECT_EQ(egg.frame()->pos(), QPoint(100, 20));
  EXPECT_EQ(egg.close()->geometry(), QRect(16 + row - 16, 3, 16, 16));
}

TEST(EasterEggViewWidgetsTest, ToastPictureFollowsPathAndFormat) {
  QTemporaryDir dir;
  // A 40×30 PNG, the size the still cases expect.
  const QString png = kit_test::WritePng(dir, "still.png", QSize(40, 30), Qt::green);
  const QString gif = dir.filePath("moving.gif");
  ASSERT_TRUE(kit_test::WriteBytes(gif, kit_test::Gif(4)));
  const QString one_frame = dir.filePath("one.gif");
  ASSERT_TRUE(kit_test::WriteBytes(one_frame, kit_test::Gif(1)));
  const QString text = dir.filePath("notes.png");
  ASSERT_TRUE(kit_test::WriteBytes(text, "not a picture"));
  const QString huge = dir.filePath("huge.png");
  // A file whose header claims 100000×100000 pixels. It must end up drawing nothing, whether it is
  // asked for as a still or as a movie.
  ASSERT_TRUE(kit_test::WriteBytes(huge, kit_test::PngClaiming(100000, 100000)));

  enum Shows { kDefault, kStill, kMovie, kNothing };
  struct Case {
    const char* name;
    QString path;
    int format;
    Shows shows;
    const char* movie_format;
  };
  // From the table: a PNG under formats 1 or 4 and a GIF under 3 give a movie; formats 0, 2, 5 and
  // 99 give a still; an empty path gives the default whatever the format; missing, non-picture and
  // oversized files give nothing.
  const Case cases[] = {
      {"no path, png", "", 1, kDefault, ""},
      {"no path, unknown", "", 0, kDefault, ""},
      {"png", png, 1, kMovie, "png"},
      {"apng", png, 4, kMovie, "png"},
      {"gif", gif, 3, kMovie, "gif"},
      {"gif of one frame", one_frame, 3, kMovie, "gif"},
      {"unknown format", png, 0, kStill, ""},
      {"jpeg", png, 2, kStill, ""},
      {"qmv", png, 5, kStill, ""},
      {"other value", png, 99, kStill, ""},
      {"qmv that is no picture", text, 5, kNothing, ""},
      {"missing still", dir.filePath("gone.png"), 2, kNothing, ""},
      {"missing movie", dir.filePath("gone.gif"), 3, kNothing, ""},
      {"not a picture", text, 1, kNothing, ""},
      {"huge still", huge, 2, kNothing, ""},
      {"huge movie", huge, 1, kNothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EggView egg;
    egg.Show();
    Variant data = ToastData();
    data.Set("animation_img_path", c.path.toStdString());
    data.Set("animation_img_fmt", c.format);
    egg.Toast(data);
    QFAnimationLabel* picture = egg.picture();
    // Read straight after the toast, before any time passes: the picture is loaded when the value
    // arrives.
    QMovie* movie = picture->movie();
    switch (c.shows) {
      case kDefault:
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).toImage(),
                  ZVQtUiUtil::GetHdpiImage(picture, ":/images/ic_default").toImage());
        EXPECT_EQ(movie, nullptr);
        break;
      case kStill:
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
        EXPECT_EQ(movie, nullptr);
        break;
      case kMovie:
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->format(), QByteArray(c.movie_format));
        // Played once: a movie of one frame rests on it at once.
        EXPECT_EQ(picture->isAnimationRunning(), movie->frameCount() != 1);
        EXPECT_FALSE(movie->currentPixmap().isNull());
        break;
      case kNothing:
        EXPECT_EQ(movie, nullptr);
        EXPECT_TRUE(picture->pixmap(Qt::ReturnByValue).isNull());
        break;
    }
    // Drawn whatever it holds, and the toast runs on.
    egg.Advance(500);
    const QImage drawn = egg.frame()->grab().toImage();
    // Whatever the picture holds, the bubble is still painted, and the entry reports its end once
    // after 500 ms.
    EXPECT_EQ(drawn.pixelColor(QPoint(16 + RowWidth(egg) - 6, 48)).name(), "#fff4e0");
    ASSERT_EQ(egg.actions.size(), 1u);
  }
}

TEST(EasterEggViewWidgetsTest, PendantShowsAStillPictureAndKeepsTheToastsLogo) {
  QTemporaryDir dir;
  const QString gif = dir.filePath("pendant.gif");
  ASSERT_TRUE(kit_test::WriteBytes(gif, kit_test::Gif(4)));
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(500);
  // A 4-frame GIF with format 3 still yields no movie: the pendant shows a still. Its logo keys
  // are ignored, so the logo keeps the toast's text and colour.
  egg.Pendant(Map({{"img_path", gif.toStdString()},
                   {"img_fmt", 3},
                   {"adv_logo_text", "OTHER"},
                   {"adv_logo_text_color", "#00FF00"}}));
  EXPECT_EQ(egg.picture()->movie(), nullptr);
  EXPECT_FALSE(egg.picture()->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(egg.logo()->text(), "AD");
  EXPECT_TRUE(egg.logo()->styleSheet().contains("color:#ff0000ff"));
  const int frame_width = egg.frame()->width();
  egg.Advance(500);
  // The collapse leaves the frame at the toast's width.
  EXPECT_EQ(egg.frame()->width(), frame_width);

  // Without a path, the module's default picture.
  egg.Pendant(Map({{"img_path", ""}}));
  EXPECT_EQ(egg.picture()->pixmap(Qt::ReturnByValue).toImage(),
            ZVQtUiUtil::GetHdpiImage(egg.picture(), ":/images/ic_default").toImage());

  // A picture claiming a huge size is not decoded: nothing is drawn.
  const QString huge = dir.filePath("huge.png");
  ASSERT_TRUE(kit_test::WriteBytes(huge, kit_test::PngClaiming(100000, 100000)));
  egg.Pendant(Map({{"img_path", huge.toStdString()}}));
  EXPECT_TRUE(egg.picture()->pixmap(Qt::ReturnByValue).isNull());
}

// A material is a file from outside: it is read by its content as a PNG,
// JPEG or GIF only, whatever its name or declared format, as a still or a
// movie alike. Anything else leaves the picture empty, and nothing of what
// it names is read, waited on, decoded or drawn.
TEST(EasterEggViewWidgetsTest, AMaterialIsReadByItsContentAsPngJpegOrGifOnly) {
  QTemporaryDir dir;
  std::vector<hostile::Picture> pictures;
  // Stops the test if writing the pictures failed, since every case below reads them.
  ASSERT_NO_FATAL_FAILURE(hostile::Write(dir.path(), &pictures));
  struct Place {
    const char* name;
    // The toast's declared format; -1: the pendant.
    int format;
  };
  // Three declared toast formats and the pendant, so each picture is tried everywhere a material
  // can appear.
  const Place places[] = {{"toast, png", 1}, {"toast, gif", 3}, {"toast, jpeg", 2}, {"pendant", -1}};
  for (const hostile::Picture& p : pictures) {
    for (const Place& place : places) {
      SCOPED_TRACE(p.name + ", " + place.name);
      EggView egg;
      egg.Show();
      if (place.format < 0) {
        egg.Toast(ToastData());
        egg.Advance(500);
        egg.Pendant(Map({{"img_path", p.path.toStdString()}}));
      } else {
        Variant data = ToastData();
        data.Set("animation_img_path", p.path.toStdString());
        data.Set("animation_img_fmt", place.format);
        egg.Toast(data);
      }
      QFAnimationLabel* picture = egg.picture();
      // Formats 1 and 3 are the ones that give the toast a movie; format 2 and the pendant give a
      // still.
      const bool movie_place = place.format == 1 || place.format == 3;
      if (p.kind == hostile::Kind::kRefused) {
        // A PNG cut short is still a PNG: its movie has no frame to show.
        EXPECT_TRUE(!picture->movie() || picture->movie()->currentPixmap().isNull());
        EXPECT_TRUE(picture->pixmap(Qt::ReturnByValue).isNull());
      } else if (movie_place) {
        ASSERT_NE(picture->movie(), nullptr);
        // The movie's format follows the content's kind, not the declared format: a JPEG under
        // format 1 still gets a jpeg movie.
        const char* format = p.kind == hostile::Kind::kGif    ? "gif"
                             : p.kind == hostile::Kind::kJpeg ? "jpeg"
                                                              : "png";
        EXPECT_EQ(picture->movie()->format(), QByteArray(format));
        EXPECT_FALSE(picture->movie()->currentPixmap().isNull());
      } else {
        EXPECT_EQ(picture->movie(), nullptr);
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).size(), p.size);
      }
      // Checked after the full 500 ms entry, when the picture's fade has finished.
      egg.Advance(500);
      EXPECT_FALSE(hostile::Holds(egg.frame()->grab().toImage(), hostile::kLocalColour));
    }
  }
}

TEST(EasterEggViewWidgetsTest, NullToastOnlyPutsTheBubbleAndPictureBack) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(500);
  egg.Pendant(Map({{"img_path", ""}}));
  egg.Advance(500);
  // After the collapse the bubble is hidden; this is the state the null toast must partly undo.
  ASSERT_FALSE(egg.bubble()->isVisible());
  const QString content = egg.content()->text();
  const QString sheet = egg.bubble()->styleSheet();
  const size_t actions = egg.actions.size();

  // A null toast makes the bubble visible again and puts the bubble and picture back in their
  // build places. It leaves the texts and sheet alone, starts no entry (no action after 500 ms)
  // and leaves the egg in its pendant state.
  egg.Toast(Variant());
  EXPECT_TRUE(egg.bubble()->isVisible());
  EXPECT_EQ(egg.bubble()->pos(), QPoint(16, 30));
  EXPECT_EQ(egg.picture()->pos(), QPoint(16, 14));
  EXPECT_EQ(egg.content()->text(), content);
  EXPECT_EQ(egg.bubble()->styleSheet(), sheet);
  EXPECT_TRUE(egg.frame()->isVisible());
  egg.Advance(500);
  EXPECT_EQ(egg.actions.size(), actions);
  // Still the pendant: its picture's click says so.
  ASSERT_TRUE(egg.ClickCentreOf(egg.picture()));
  ASSERT_EQ(egg.actions.size(), actions + 1);
  // Type 3 is what a pendant picture click sends, as in the motion tests.
  EXPECT_EQ(egg.actions.back().type, 3);
}

TEST(EasterEggViewWidgetsTest, NullPendantChangesNothing) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(500);
  const QRect bubble = egg.bubble()->geometry();
  egg.Pendant(Variant());
  egg.Advance(500);
  EXPECT_TRUE(egg.bubble()->isVisible());
  EXPECT_EQ(egg.bubble()->geometry(), bubble);
  // No pendant log appears: a null pendant is dropped before any logging or animation.
  EXPECT_FALSE(egg.host().HasLog("pendant info: "));
  // Still the toast.
  ASSERT_TRUE(egg.ClickCentreOf(egg.picture()));
  EXPECT_EQ(egg.actions.back().id, advertisements::kActionOpenAdvertisements);
  EXPECT_EQ(egg.actions.back().type, 2);
}

TEST(EasterEggViewWidgetsTest, ANewToastAfterACollapsePutsTheLogoBackInItsPlace) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(500);
  // The right edge of the fully entered bubble: its 16 px offset plus its width.
  const int right = 16 + egg.bubble()->width();
  egg.Pendant(Map({{"img_path", ""}}));
  egg.Advance(500);
  // The collapsed logo sits 60 + 32 px left of that edge.
  EXPECT_EQ(egg.logo()->pos(), QPoint(right - 60 - 32, 8));
  egg.HideValue();
  egg.Toast(ToastData());
  // A new toast after the hide puts the logo back at (0, 8) and the picture at (16, 14), their
  // places at build.
  EXPECT_EQ(egg.logo()->pos(), QPoint(0, 8));
  EXPECT_EQ(egg.picture()->pos(), QPoint(16, 14));
}

}  // namespace
}  // namespace egg_view_test
