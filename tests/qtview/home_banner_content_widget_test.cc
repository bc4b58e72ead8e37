// The banner's native content widget as the declarative library drives it:
// made by view type through the native-view factory inside a container,
// fed property values, measured, placed, painted and clicked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QRect>
#include <QTemporaryDir>

#include "base/variant/variant.h"
#include "host/klui/native_container_view.h"
#include "klui/kl_qt_abstract_view.h"
#include "klui/kl_qt_view_customizable_factory.h"
#include "klui/native_view.h"
#include "tests/qtview/kit_test_support.h"

namespace {

using base::variant::Variant;

// The view type that the factory registers the widget under; the leaf view test expects the same
// string.
constexpr char kType[] = "advertisements.home_banner_content";
// The event id the widget passes to its handler for a click, as
// LeftPressOnTheDetailDispatchesOneClick checks.
constexpr long kClick = 10001;

// A default font at 12 px, the size the widget measures and elides with.
QFontMetrics Metrics() {
  QFont font;
  font.setPixelSize(12);
  return QFontMetrics(font);
}

// The widget's own measure of a text: its advance and one pixel.
int TextWidth(const QString& text) { return Metrics().horizontalAdvance(text) + 1; }

// Loose colour tests for antialiased pixels of the red content and blue detail that
// UseReadableColours sets. The default detail colour 0x006FFF also passes Bluish.
bool Reddish(const QColor& c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
bool Bluish(const QColor& c) { return c.blue() > 150 && c.red() < 110; }

class ContentWidgetTest : public ::testing::Test {
 protected:
  // The container is larger than any width or height used in the cases, so no case is limited by
  // its parent.
  void SetUp() override {
    container_.resize(600, 100);
    Make();
  }
  // native_ is nullptr when a click handler has already deleted the widget, and deleting nullptr
  // does nothing.
  void TearDown() override { delete native_; }

  // A widget of its own, as the library makes one for each view.
  void Make() {
    // Creates the widget with the container as its parent and 0 as the last argument. A fatal
    // assert here returns only from Make.
    native_ = klui::KLQtViewCustomizableFactory::Instance()->Create(kType, &container_, 0);
    ASSERT_NE(native_, nullptr);
    qt_ = native_->AsQtAbstractView();
    ASSERT_NE(qt_, nullptr);
    widget_ = qt_->AsQWidget();
    ASSERT_NE(widget_, nullptr);
    qt_->PaintWithContentHook();
    // Records every event id and expects every event to come with null arguments.
    native_->SetEventHandler([this](long id, const Variant& args, Variant&) {
      events_.push_back(id);
      EXPECT_TRUE(args.IsNull());
    });
    // Counts the widget's requests for a new measure and paint;
    // EverySetterAsksForANewMeasureAndPaint reads the count.
    native_->SetContentUpdateListener([this] { ++content_updates_; });
  }
  void Remake() {
    delete native_;
    Make();
  }

  // ApplyProperty takes a pointer; EverySetterAsksForANewMeasureAndPaint also passes nullptr.
  void Set(const std::string& name, const Variant& value) { native_->ApplyProperty(name, &value); }
  // Red content and blue detail, so that the paint can be read.
  void UseReadableColours() {
    Set("content_color", Variant(0xFFFF0000u));
    Set("detail_color", Variant(0xFF0000FFu));
  }
  void SetTexts(const QString& content, const QString& detail) {
    Set("content_text", Variant(content.toStdString()));
    Set("detail_text", Variant(detail.toStdString()));
  }
  // As a layout that fixes the size does.
  void Lay(int width, int height) {
    KLDSize out;
    const KLDSize size{static_cast<double>(width), static_cast<double>(height)};
    native_->Measure(0, size, size, out);
    native_->Place(0, 0, width, height);
  }
  QImage Paint(const QColor& background = Qt::white) {
    return kit_test::Rendered(widget_, background);
  }

  // A move carries no buttons in its state; a press or release carries the button itself.
  void Send(QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
    QMouseEvent event(type, at, button, type == QEvent::MouseMove ? Qt::NoButton : button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget_, &event);
  }
  // Press and release at the same point. A click is dispatched on the press, as
  // AClickHandlerMayTakeTheWidgetDown shows with a press alone.
  void Press(const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    Send(QEvent::MouseButtonPress, at, button);
    Send(QEvent::MouseButtonRelease, at, button);
  }
  // The bounding rectangle of the points whose left press dispatches a
  // click; empty when none does.
  QRect ClickArea() {
    QRect area;
    for (int y = 0; y < widget_->height(); ++y) {
      for (int x = 0; x < widget_->width(); ++x) {
        const size_t before = events_.size();
        Press(QPoint(x, y));
        if (events_.size() != before) area |= QRect(x, y, 1, 1);
      }
    }
    events_.clear();
    return area;
  }

  klui::NativeContainerView container_;
  klui::NativeView* native_ = nullptr;
  klui::KLQtAbstractView* qt_ = nullptr;
  QWidget* widget_ = nullptr;
  std::vector<long> events_;
  int content_updates_ = 0;
};

TEST_F(ContentWidgetTest, TheFactoryMakesItByTypeIntoAQtParentOnly) {
  auto* factory = klui::KLQtViewCustomizableFactory::Instance();
  EXPECT_TRUE(factory->HasCreator(kType));
  EXPECT_EQ(native_->ViewType(), kType);
  EXPECT_EQ(widget_->parentWidget(), &container_);
  EXPECT_TRUE(qt_->IsStaticContent());
  EXPECT_EQ(qt_->NativeViewRef(), native_);
  EXPECT_EQ(qt_->DumpFrame(), "");
  EXPECT_TRUE(widget_->hasMouseTracking());
  EXPECT_EQ(widget_->contentsMargins(), QMargins());

  klui::NativeView other_kind;
  for (klui::NativeView* parent : {static_cast<klui::NativeView*>(nullptr), &other_kind}) {
    std::unique_ptr<klui::NativeView> made(factory->Create(kType, parent, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->AsQtAbstractView()->AsQWidget()->parentWidget(), nullptr);
  }
  EXPECT_EQ(factory->Create("advertisements.none", &container_, 0), nullptr);
}

TEST_F(ContentWidgetTest, PaintsContentDetailAndClickAreaWhereTheLineLeavesRoom) {
  const QString long_text = QString("A rather long content line that cannot fit ").repeated(3);
  struct Case {
    const char* name;
    int width;
    int height;
    QString content;
    QString detail;
    QString painted;  // the content as painted; empty: nothing at all
    int line_top;
  };
  UseReadableColours();
  // line_top is (height − 20) / 2: 0 for 20, 10 for 40 and −5 for 10. The elided case leaves the
  // content 220 − TextWidth("Details") − 24 pixels.
  const Case cases[] = {
      {"fits", 300, 20, "Short", "More", "Short", 0},
      {"centred", 300, 40, "Short", "More", "Short", 10},
      {"taller than the widget", 300, 10, "Short", "More", "Short", -5},
      {"elided", 220, 20, long_text, "Details",
       Metrics().elidedText(long_text, Qt::ElideRight, 220 - TextWidth("Details") - 24), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTexts(c.content, c.detail);
    Lay(c.width, c.height);
    const QImage image = Paint();
    const int detail_width = TextWidth(c.detail);
    // The detail starts 8 px after the painted content. Its click area is the detail's width plus
    // 16, 20 high at line_top, clipped to the widget. For height 10 the area runs from −5 and is
    // cut to rows 0 to 9.
    const int x = TextWidth(c.painted) + 8;
    const QRect expected = QRect(x, c.line_top, detail_width + 16, 20) & widget_->rect();
    EXPECT_EQ(ClickArea(), expected);

    // Content ink starts at the left edge and ends before the 8 px gap in front of the detail.
    const auto content = kit_test::Columns(image, 0, c.height - 1, Reddish);
    EXPECT_LE(content.first, 1);
    EXPECT_LT(content.second, x - 8);
    const auto detail = kit_test::Columns(image, 0, c.height - 1, Bluish);
    EXPECT_GE(detail.first, x - 1);
    EXPECT_LE(detail.second, x + detail_width);
    // Only the elided case reaches this. Its painted text ends in U+2026, and its ink stays within
    // the width left after the detail and 24 px.
    if (c.painted != c.content) {
      EXPECT_TRUE(c.painted.endsWith(QChar(0x2026)));
      EXPECT_LE(content.second, c.width - detail_width - 24);
    }
    // The text's ink is centred on the line.
    int top = c.height;
    int bottom = -1;
    for (int y = 0; y < c.height; ++y) {
      for (int col = 0; col < c.width; ++col) {
        if (!Reddish(image.pixelColor(col, y))) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // The check is skipped when the line sticks out of the widget (line_top −5), because the
    // clipped ink has no centre to compare.
    if (c.line_top >= 0) {
      EXPECT_NEAR((top + bottom) / 2.0, c.line_top + 10, 3.0);
    }
  }
}

// Here the line has too little room. The content gets no room, so no red ink is painted at all,
// and no click area remains. A zero-width widget is only probed, not painted.
TEST_F(ContentWidgetTest, TooLittleRoomPaintsTheSpecifiedLayoutAndEnds) {
  const QString long_detail = QString("detail ").repeated(40);
  struct Case {
    const char* name;
    int width;
    QString content;
    QString detail;
  };
  UseReadableColours();
  const Case cases[] = {
      {"width 0", 0, "Short", "More"},
      {"width 1", 1, "Short words here", "More"},
      {"empty content, long detail", 300, "", long_detail},
      {"spaces only, long detail", 300, "   ", long_detail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTexts(c.content, c.detail);
    Lay(c.width, 20);
    if (c.width > 0) {
      const QImage image = Paint();
      // A first red column past the last real column means no red pixel was found.
      EXPECT_GT(kit_test::Columns(image, 0, 19, Reddish).first, c.width - 1);
    }
    EXPECT_TRUE(ClickArea().isEmpty());
  }
}

// Line feeds are dropped from both texts while carriage returns stay; "ab\r\ncd" is stored as
// "ab\rcd". The detail "Mo\nre" is checked through its click width as "More".
TEST_F(ContentWidgetTest, SettersStoreTextsWithoutLineFeedsAndTheColourBits) {
  struct Case {
    QString given;
    QString stored;
  };
  const Case cases[] = {
      {"Sho\nrt", "Short"},
      {"\n\nShort\n", "Short"},
      {"ab\r\ncd", "ab\rcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    SetTexts(c.given, "Mo\nre");
    Lay(300, 20);
    Paint();
    EXPECT_EQ(ClickArea(), QRect(TextWidth(c.stored) + 8, 0, TextWidth("More") + 16, 20));
  }

  // Alpha in the top byte: half opacity.
  SetTexts("Short", "More");
  // The colour's top byte is its alpha: 0xFF gives full opacity and 0x80 gives 128. The strongest
  // alpha over the content's first 40 columns must match within 2.
  for (uint32_t argb : {0xFFFF0000u, 0x80FF0000u}) {
    Set("content_color", Variant(argb));
    Lay(300, 20);
    const QImage image = Paint(Qt::transparent);
    int alpha = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) alpha = std::max(alpha, image.pixelColor(x, y).alpha());
    EXPECT_NEAR(alpha, static_cast<int>(argb >> 24), 2) << std::hex << argb;
  }
}

TEST_F(ContentWidgetTest, TheIconIsTintedWithTheDetailColourUnlessItIsTransparent) {
  QTemporaryDir dir;
  // A 16 px green SVG and a green PNG, so that any tint shows as a change of colour.
  const QString icon = kit_test::WriteSvg(dir, "arrow.svg", 16, "#00FF00");
  const QString png = kit_test::WritePng(dir, "arrow.png", QSize(16, 16), Qt::green);
  struct Case {
    const char* name;
    QString path;
    bool colour_first;
    Variant detail_color;  // null: the default
    QColor centre;         // of the icon's place
  };
  // Without a detail colour, the icon takes the default tint 0x006FFF. A transparent colour set
  // before the icon leaves it green. The PNG and the missing file draw nothing, so the spot stays
  // white.
  const Case cases[] = {
      {"default colour", icon, false, Variant(), QColor(0x00, 0x6F, 0xFF)},
      {"colour, then icon", icon, true, Variant(0xFF0000FFu), QColor(0, 0, 255)},
      {"icon, then colour", icon, false, Variant(0xFF0000FFu), QColor(0, 0, 255)},
      {"transparent colour, then icon", icon, true, Variant(0u), QColor(0, 255, 0)},
      // Tinted in place: a transparent colour later leaves the earlier tint.
      {"icon, then transparent colour", icon, false, Variant(0u), QColor(0x00, 0x6F, 0xFF)},
      {"not an SVG", png, false, Variant(0xFF0000FFu), QColor(Qt::white)},
      {"missing", dir.filePath("none.svg"), false, Variant(0xFF0000FFu), QColor(Qt::white)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A widget of its own each time: a tint stays on the icon.
    Remake();
    SetTexts("Short", "More");
    if (c.colour_first && !c.detail_color.IsNull()) Set("detail_color", c.detail_color);
    Set("detail_image_path", Variant(c.path.toStdString()));
    if (!c.colour_first && !c.detail_color.IsNull()) Set("detail_color", c.detail_color);
    Lay(300, 20);
    const QImage image = Paint();
    // The icon sits after the content, the 8 px gap and the detail text. Its centre is 8 px in, at
    // row 10. A 16 px icon centred in 20 px leaves row 1 white.
    const int icon_x = TextWidth("Short") + 8 + TextWidth("More");
    EXPECT_EQ(image.pixelColor(icon_x + 8, 10), c.centre);
    EXPECT_EQ(image.pixelColor(icon_x + 8, 1), QColor(Qt::white));  // 16 px, centred
    // The click area covers the detail text and the 16 px place of the icon, whether or not an
    // icon is drawn.
    EXPECT_EQ(ClickArea(), QRect(TextWidth("Short") + 8, 0, TextWidth("More") + 16, 20));
  }
}

// Each case checks that every field of the output, started at 7, is written. The widget's minimum
// and maximum sizes take the rounded bounds. Modes 1 and 4 give −1 by −1; the other modes clamp
// the natural 26 by 20 into the bounds. Wrapping content stays one 20 px line at the 60 px limit.
// Content of spaces only gives height 0.
TEST_F(ContentWidgetTest, MeasuresByModeWithinTheBounds) {
  // Empty texts: 1 + 1 + 24 wide, one 20 px line.
  constexpr double kNaturalWidth = 26;
  struct Case {
    uint32_t mode;
    QString content;
    KLDSize min;
    KLDSize max;
    KLDSize out;
  };
  const Case cases[] = {
      {0, "", {0, 0}, {1000, 1000}, {kNaturalWidth, 20}},
      {0, "", {100, 0}, {1000, 1000}, {100, 20}},
      {0, "", {100, 0}, {50, 1000}, {50, 20}},
      {2, "", {0, 30}, {1000, 1000}, {kNaturalWidth, 30}},
      {3, "", {0, 0}, {1000, 10}, {kNaturalWidth, 10}},
      {1, "", {0, 0}, {1000, 1000}, {-1, -1}},
      {4, "", {100, 30}, {1000, 1000}, {-1, -1}},
      {5, "", {100, 30}, {1000, 1000}, {100, 20}},
      {0, "several words that wrap", {0, 0}, {60, 1000}, {60, 20}},
      {0, "   ", {0, 0}, {30, 1000}, {30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.content.toStdString());
    SetTexts(c.content, "");
    KLDSize out{7, 7};
    native_->Measure(c.mode, c.min, c.max, out);
    EXPECT_EQ(out.width, c.out.width);
    EXPECT_EQ(out.height, c.out.height);
    EXPECT_EQ(widget_->minimumSize(), QSize(qRound(c.min.width), qRound(c.min.height)));
    EXPECT_EQ(widget_->maximumSize(), QSize(qRound(c.max.width), qRound(c.max.height)));
  }
}

// No banner shows more than a thousand units of its texts; a longer one is
// cut before it is measured, split or painted.
TEST_F(ContentWidgetTest, LongTextsAreMeasuredCutAtAThousandUnits) {
  // 2^20 'w' characters in each text; each text is measured as if it were 1000 of them, so the
  // width is twice TextWidth of 1000 'w' plus 24.
  const QString megabyte(1 << 20, 'w');
  SetTexts(megabyte, megabyte);
  KLDSize out{7, 7};
  native_->Measure(0, {0, 0}, {1e9, 1000}, out);
  EXPECT_EQ(out.width, 2 * TextWidth(QString(1000, 'w')) + 24);
  EXPECT_EQ(out.height, 20);
}

// Each of the five known setters asks for one update. An unknown name, a layout and a paint ask
// for none. The two nullptr values count as updates, giving 7.
TEST_F(ContentWidgetTest, EverySetterAsksForANewMeasureAndPaint) {
  content_updates_ = 0;
  SetTexts("Short", "More");
  Set("content_color", Variant(0xFF123456u));
  Set("detail_color", Variant(0xFF654321u));
  Set("detail_image_path", Variant(""));
  EXPECT_EQ(content_updates_, 5);
  Set("no_such_property", Variant("x"));
  Lay(300, 20);
  Paint();
  EXPECT_EQ(content_updates_, 5);
  // A property without a value reads as empty.
  native_->ApplyProperty("content_text", nullptr);
  native_->ApplyProperty("detail_color", nullptr);
  EXPECT_EQ(content_updates_, 7);
}

TEST_F(ContentWidgetTest, LeftPressOnTheDetailDispatchesOneClick) {
  SetTexts("Short", "More");
  const int x = TextWidth("Short") + 8;
  const QPoint inside(x + 2, 10);
  Lay(300, 20);

  Press(inside);
  // No click area exists before the first paint.
  EXPECT_TRUE(events_.empty()) << "before the first paint";

  Paint();
  struct Case {
    const char* name;
    QPoint at;
    Qt::MouseButton button;
    size_t events;
  };
  // The icon's place ends at x + TextWidth("More") + 15, which is inside, and +16 is outside.
  // Bottom row 19 still counts. Only the left button clicks.
  const Case cases[] = {
      {"left inside", inside, Qt::LeftButton, 1},
      {"left on the icon's right edge", QPoint(x + TextWidth("More") + 15, 19), Qt::LeftButton, 1},
      {"right inside", inside, Qt::RightButton, 0},
      {"middle inside", inside, Qt::MiddleButton, 0},
      {"left on the content", QPoint(3, 10), Qt::LeftButton, 0},
      {"left past the icon", QPoint(x + TextWidth("More") + 16, 10), Qt::LeftButton, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    Press(c.at, c.button);
    EXPECT_EQ(events_.size(), c.events);
    if (!events_.empty()) {
      EXPECT_EQ(events_[0], kClick);
    }
  }
}

// The pointing hand is set only while the pointer is over the detail. Moving onto the content or
// leaving the widget unsets the cursor, so the shape falls back to the arrow.
TEST_F(ContentWidgetTest, TheCursorIsAPointingHandOverTheDetailOnly) {
  SetTexts("Short", "More");
  Lay(300, 20);
  Paint();
  const QPoint detail(TextWidth("Short") + 10, 10);
  Send(QEvent::MouseMove, detail, Qt::NoButton);
  EXPECT_EQ(widget_->cursor().shape(), Qt::PointingHandCursor);
  Send(QEvent::MouseMove, QPoint(2, 10), Qt::NoButton);
  EXPECT_FALSE(widget_->testAttribute(Qt::WA_SetCursor));

  Send(QEvent::MouseMove, detail, Qt::NoButton);
  ASSERT_EQ(widget_->cursor().shape(), Qt::PointingHandCursor);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(widget_, &leave);
  EXPECT_FALSE(widget_->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(widget_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ContentWidgetTest, AClickHandlerMayTakeTheWidgetDown) {
  SetTexts("Short", "More");
  Lay(300, 20);
  Paint();
  int clicks = 0;
  // The handler deletes the widget during its own press, so the press is sent through a local copy
  // of the widget pointer. TearDown then deletes nullptr.
  native_->SetEventHandler([this, &clicks](long, const Variant&, Variant&) {
    ++clicks;
    delete native_;
    native_ = nullptr;
  });
  QWidget* widget = widget_;
  QMouseEvent press(QEvent::MouseButtonPress, QPoint(TextWidth("Short") + 10, 10), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(native_, nullptr);
}

}  // namespace
