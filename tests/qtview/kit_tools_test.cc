// The kit's tools: the style setter, pictures for the screen, the UI
// monitor, text conversion, and finding and clicking widgets.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "host/qtkit/widget_kit_control.h"
#include "qtkit/qf_label.h"
#include "qtkit/qss_setter.h"
#include "qtkit/qt_string_utils.h"
#include "qtkit/qt_ui_monitor_helper.h"
#include "qtkit/zv_qt_ui_util.h"
#include "tests/qtview/kit_test_support.h"

namespace {

// The rule is keyed on the object name, so it reaches logo alone; inner, a child QFLabel, must
// keep its default text colour, as the last check shows.
TEST(QssSetterTest, BuildsOneRuleForTheNamedWidgetAlone) {
  QWidget parent;
  auto* logo = new QFLabel(&parent);
  auto* inner = new QFLabel(logo);
  QssSetter setter;
  setter.Bind(logo);
  // With true the widget's own objectName is set too; with false (see the refusal test) only the
  // rule uses the name.
  EXPECT_TRUE(setter.SetObjectName("adLogoText", true));
  // Zero is written as a fully transparent #00000000.
  setter.SetBGColor(0);
  // Colours are stored as lower-case #AARRGGBB, so "#CCB0B6C3" reads back as #ccb0b6c3 and "red"
  // as #ffff0000.
  EXPECT_TRUE(setter.SetColor("#CCB0B6C3"));
  EXPECT_TRUE(setter.SetFontSize(10));
  setter.SetNoneBorder();
  // Properties keep the order they were first set in, which the exact string compare below depends
  // on.
  EXPECT_TRUE(setter.UseQss());
  EXPECT_EQ(logo->objectName(), "adLogoText");
  EXPECT_EQ(logo->styleSheet(),
            "#adLogoText{background-color:#00000000;color:#ccb0b6c3;"
            "font-size:10px;border:none;}");
  // A later value replaces the earlier one in place.
  EXPECT_TRUE(setter.SetColor("red"));
  EXPECT_TRUE(setter.UseQss());
  EXPECT_EQ(logo->styleSheet(),
            "#adLogoText{background-color:#00000000;color:#ffff0000;"
            "font-size:10px;border:none;}");

  logo->setText("x");
  inner->setText("x");
  // ensurePolished applies the sheet without showing the widget, so the palette can be read at
  // once.
  logo->ensurePolished();
  inner->ensurePolished();
  EXPECT_EQ(logo->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_NE(inner->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// The setter's rule is appended after the widget's own sheet, and a later setter's rule takes the
// place of the earlier one rather than piling up.
TEST(QssSetterTest, TheRuleFollowsTheWidgetsOwnSheetAndReplacesAnEarlierOne) {
  QPushButton button;
  const QString own = "QPushButton {border: 1px solid #FFFFFF; color: white;}";
  button.setStyleSheet(own);
  for (const char* color : {"#00FF00", "#0000FF"}) {
    // A fresh setter each time, as a view styles on every update.
    QssSetter setter;
    setter.Bind(&button);
    ASSERT_TRUE(setter.SetObjectName("Link", true));
    ASSERT_TRUE(setter.SetColor(color));
    ASSERT_TRUE(setter.UseQss());
    // On the second pass the sheet must still hold exactly one #Link rule, so the green one was
    // removed; name(HexArgb) gives the same lower-case #ffRRGGBB form the setter writes.
    EXPECT_EQ(button.styleSheet(), own + "#Link{color:" + QColor(color).name(QColor::HexArgb) + ";}");
  }
  button.ensurePolished();
  // The #Link colour beats own's white because an id selector is more specific than a type
  // selector.
  EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::blue));
}

TEST(QssSetterTest, TheSameRuleAgainLeavesAShownWidgetAsStyled) {
  QWidget window;
  auto* button = new QPushButton(&window);
  button->setStyleSheet("QPushButton {color: white;}");
  window.show();
  // Installed after show, so style changes from showing and from the first own sheet are not
  // counted.
  kit_test::StyleChanges restyled(button);
  for (const char* color : {"#00FF00", "#00FF00", "#0000FF"}) {
    QssSetter setter;
    setter.Bind(button);
    ASSERT_TRUE(setter.SetObjectName("Link", true));
    ASSERT_TRUE(setter.SetColor(color));
    ASSERT_TRUE(setter.UseQss());
  }
  // The first rule and the blue one; the same green again changes nothing.
  EXPECT_EQ(restyled.count(), 2);
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::blue));
}

// Each refusal returns false and leaves BuildQss exactly equal to before, checked after every
// attempt.
TEST(QssSetterTest, WhatIsNoColourOrNameIsRefusedAndLeavesTheSheet) {
  QWidget widget;
  QssSetter setter(&widget);
  // With false the name keys the rule only, so the widget keeps an empty objectName.
  ASSERT_TRUE(setter.SetObjectName("Target", false));
  EXPECT_EQ(widget.objectName(), "");
  ASSERT_TRUE(setter.SetColor("#123456"));
  // Surrounding spaces are trimmed and the three-digit #FFF widens to #ffffffff.
  ASSERT_TRUE(setter.SetBGColor(" #FFF "));
  const QString before = setter.BuildQss();
  EXPECT_EQ(before, "#Target{color:#ff123456;background-color:#ffffffff;}");

  // These include a five-digit hex, CSS functions, text that would close the rule and open
  // another, a second declaration after the colour, and a colour behind a leading non-ASCII
  // character; each must be refused whole.
  const std::vector<QString> not_colours = {
      "", "   ", "#12345", "#GGGGGG", "rgb(1,2,3)", "url(x.png)",
      "red; } QWidget { background: url(/etc/passwd)", "#FFF;color:blue",
      "notacolour", QString::fromUtf8("\xE2\x80\xAE#FFF")};
  for (const QString& text : not_colours) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(setter.SetColor(text));
    EXPECT_FALSE(setter.SetBGColor(text));
    EXPECT_EQ(setter.BuildQss(), before);
  }
  // Empty names and names holding a space, a brace or '#', or starting with a digit are refused.
  for (const QString& name : {QString(""), QString("a b"), QString("x{"),
                              QString("1abc"), QString("a#b")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(setter.SetObjectName(name, true));
    EXPECT_EQ(setter.BuildQss(), before);
  }
  // Font sizes must be positive.
  EXPECT_FALSE(setter.SetFontSize(0));
  EXPECT_FALSE(setter.SetFontSize(-3));
  EXPECT_EQ(setter.BuildQss(), before);
}

// BuildQss works unbound, but UseQss returns false both before any Bind and once the bound widget
// is deleted.
TEST(QssSetterTest, WithoutALiveWidgetNothingIsStyled) {
  QssSetter unbound;
  unbound.SetNoneBorder();
  EXPECT_FALSE(unbound.UseQss());
  EXPECT_EQ(unbound.BuildQss(), "border:none;");

  auto* widget = new QWidget();
  QssSetter setter(widget);
  delete widget;
  // Setting the name still returns true with the widget gone; only applying the sheet fails.
  EXPECT_TRUE(setter.SetObjectName("Gone", true));
  EXPECT_FALSE(setter.UseQss());
}

TEST(GetHdpiImageTest, ReadsFilesAndResourcesOnly) {
  QTemporaryDir dir;
  const QString file = kit_test::WritePng(dir, "a.png", QSize(3, 2), Qt::red);
  QWidget widget;
  const QPixmap from_file = ZVQtUiUtil::GetHdpiImage(&widget, file);
  EXPECT_EQ(from_file.size(), QSize(3, 2));
  EXPECT_EQ(ZVQtUiUtil::GetHdpiImage(&widget, kit_test::kResourceDot).size(),
            QSize(8, 8));
  EXPECT_EQ(ZVQtUiUtil::GetHdpiImage(nullptr, "qrc:/kit_test/dot.png").size(),
            QSize(8, 8));
  EXPECT_EQ(ZVQtUiUtil::GetHdpiImage(&widget, "file://" + file).size(), QSize(3, 2));

  for (const QString& refused :
       {QString(""), QString("http://127.0.0.1:1/a.png"),
        QString("https://example.com/a.png"), QString("file://example.com/a.png"),
        QString(":/kit_test/none.png"), QString(kit_test::kResourcePage)}) {
    SCOPED_TRACE(refused.toStdString());
    EXPECT_TRUE(ZVQtUiUtil::GetHdpiImage(&widget, refused).isNull());
  }
  // PngClaiming heads one pixel of data with these sizes; all three are refused, including 16385 x
  // 1, whose area is tiny, and 5000 x 5000, whose sides are each under it.
  for (const auto& claim : {std::make_pair(60000u, 60000u),
                            std::make_pair(16385u, 1u), std::make_pair(5000u, 5000u)}) {
    const QString huge = dir.filePath("huge.png");
    ASSERT_TRUE(kit_test::WriteBytes(huge, kit_test::PngClaiming(claim.first, claim.second)));
    EXPECT_TRUE(ZVQtUiUtil::GetHdpiImage(&widget, huge).isNull()) << claim.first;
  }
}

// The 4 x 4 SVG is drawn scaled to the requested logical size, so pixel (8, 8) of the 16 x 16
// result is the fill colour.
TEST(GetHdpiImageSvgTest, RendersSvgAtTheLogicalSizeAndNothingElse) {
  QTemporaryDir dir;
  const QString svg = kit_test::WriteSvg(dir, "a.svg", 4, "#00FF00");
  QWidget widget;
  const QPixmap icon = ZVQtUiUtil::GetHdpiImageSvg(&widget, svg, QSize(16, 16));
  ASSERT_EQ(icon.size(), QSize(16, 16));
  EXPECT_EQ(icon.toImage().pixelColor(8, 8), QColor(0, 255, 0));
  EXPECT_EQ(ZVQtUiUtil::GetHdpiImageSvg(nullptr, "file://" + svg, QSize(5, 3)).size(),
            QSize(5, 3));

  const QString png = kit_test::WritePng(dir, "b.png", QSize(3, 2), Qt::red);
  // "<svg" alone cannot be parsed.
  ASSERT_TRUE(kit_test::WriteBytes(dir.filePath("broken.svg"), "<svg"));
  for (const QString& refused :
       {QString(""), png, dir.filePath("broken.svg"), dir.filePath("none.svg"),
        QString("http://127.0.0.1:1/a.svg"), QString(kit_test::kResourcePage)}) {
    SCOPED_TRACE(refused.toStdString());
    EXPECT_TRUE(ZVQtUiUtil::GetHdpiImageSvg(&widget, refused, QSize(16, 16)).isNull());
  }
  // A zero dimension in the requested size gives a null pixmap.
  EXPECT_TRUE(ZVQtUiUtil::GetHdpiImageSvg(&widget, svg, QSize(0, 16)).isNull());
}

// Every registered observer hears each widget the shared monitor newly accepts, in order; a repeat
// or null is refused and not reported.
TEST(UiMonitorTest, EveryObserverHearsEachNewWidgetOnce) {
  std::vector<QWidget*> first;
  std::vector<QWidget*> second;
  const int a = host::qtkit::AddUiMonitorObserver([&](QWidget* w) { first.push_back(w); });
  const int b = host::qtkit::AddUiMonitorObserver([&](QWidget* w) { second.push_back(w); });
  QTUIMonitorHelper* monitor = QTUIMonitorHelper::SharedInstance();
  ASSERT_EQ(monitor, QTUIMonitorHelper::SharedInstance());

  QWidget kept;
  auto* gone = new QWidget();
  EXPECT_TRUE(monitor->AddMonitorRectWidget(&kept));
  EXPECT_FALSE(monitor->AddMonitorRectWidget(&kept));
  EXPECT_FALSE(monitor->AddMonitorRectWidget(nullptr));
  EXPECT_TRUE(monitor->AddMonitorRectWidget(gone));
  EXPECT_EQ(first, std::vector<QWidget*>({&kept, gone}));
  EXPECT_EQ(second, first);

  // Deleting a monitored widget drops it from MonitoredWidgets with no explicit removal.
  delete gone;
  EXPECT_EQ(host::qtkit::MonitoredWidgets(), std::vector<QWidget*>({&kept}));
  host::qtkit::RemoveUiMonitorObserver(a);
  QWidget later;
  monitor->AddMonitorRectWidget(&later);
  // Only b heard later, so first stays at 2 while second reaches 3.
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 3u);
  // Both lambdas capture local vectors by reference, so they are removed before those vectors go
  // out of scope.
  host::qtkit::RemoveUiMonitorObserver(b);
}

TEST(QTStringUtilsTest, ConvertsUtf8BothWays) {
  // In UTF-16 this is 3 + 1 + 1 + 2 + 1 + 2 = 10 units: the four-byte sequence becomes a surrogate
  // pair.
  const std::string text = "caf\xC3\xA9 \xD7\xA9\xD7\x9C \xF0\x9F\x8E\x89";
  const QString converted = QTStringUtils::StdStr2QStr(text);
  EXPECT_EQ(converted.size(), 10);
  EXPECT_EQ(QTStringUtils::QStr2StdStr(converted), text);
  // An embedded NUL is kept, so all three bytes survive.
  EXPECT_EQ(QTStringUtils::StdStr2QStr(std::string("a\0b", 3)).size(), 3);
  // Each invalid byte becomes one replacement character.
  EXPECT_EQ(QTStringUtils::StdStr2QStr("\xFF\xFE"), QString(2, QChar::ReplacementCharacter));
}

// A window with a named panel; inside it a label, a hidden label and a mask
// over everything that lets the mouse through.
struct Panel {
  // In panel coordinates the label covers x 0 to 39 and the hidden label x 50 to 89; the mask
  // covers the whole 100 x 50 panel but lets the mouse through.
  Panel() {
    window.resize(200, 100);
    panel = new QWidget(&window);
    panel->setObjectName("Panel");
    panel->setGeometry(10, 10, 100, 50);
    label = new QFLabel(panel);
    label->setGeometry(0, 0, 40, 20);
    hidden = new QFLabel(panel);
    hidden->setGeometry(50, 0, 40, 20);
    hidden->hide();
    mask = new QWidget(panel);
    mask->setGeometry(0, 0, 100, 50);
    mask->setAttribute(Qt::WA_TransparentForMouseEvents);
    window.show();
  }
  QWidget window;
  QWidget* panel;
  QFLabel* label;
  QFLabel* hidden;
  QWidget* mask;
};

TEST(WidgetLookupTest, FindsTheChildThatAClickAtAPointReaches) {
  Panel p;
  EXPECT_EQ(host::qtkit::FindWidgetByName("Panel"), p.panel);
  EXPECT_EQ(host::qtkit::FindWidgetByName("None"), nullptr);
  EXPECT_EQ(host::qtkit::FindWidgetByName(""), nullptr);

  QPoint local;
  // The label sits at the panel's origin, so the point local to it stays (5, 6).
  EXPECT_EQ(host::qtkit::FindWidgetAt("Panel", QPoint(5, 6), &local), p.label);
  EXPECT_EQ(local, QPoint(5, 6));
  // The hidden label and the mask are passed over.
  EXPECT_EQ(host::qtkit::FindWidgetAt("Panel", QPoint(55, 5), &local), p.panel);
  // x = 100 is one past the 100-wide panel, and -1 is before it, so neither lies inside.
  EXPECT_EQ(host::qtkit::FindWidgetAt("Panel", QPoint(100, 5)), nullptr);
  EXPECT_EQ(host::qtkit::FindWidgetAt("Panel", QPoint(-1, 5)), nullptr);
  EXPECT_EQ(host::qtkit::FindWidgetAt("None", QPoint(1, 1)), nullptr);
  p.panel->hide();
  // A hidden panel yields nothing even where its label lies.
  EXPECT_EQ(host::qtkit::FindWidgetAt("Panel", QPoint(5, 6)), nullptr);
}

// Name lookup prefers a visible widget; once every twin is hidden one of them is still returned.
TEST(WidgetLookupTest, AVisibleWidgetIsFoundBeforeAHiddenOneOfTheSameName) {
  QWidget hidden_window;
  hidden_window.setObjectName("Twin");
  QWidget shown_window;
  auto* shown = new QWidget(&shown_window);
  shown->setObjectName("Twin");
  shown_window.show();
  EXPECT_EQ(host::qtkit::FindWidgetByName("Twin"), shown);
  shown_window.hide();
  EXPECT_NE(host::qtkit::FindWidgetByName("Twin"), nullptr);
}

TEST(WidgetLookupTest, ClickAtReachesTheFoundWidgetsCallback) {
  Panel p;
  int clicks = 0;
  p.label->RegisterClickCallback([&](QWidget*, const base::variant::Variant*) { ++clicks; });
  QPoint local;
  QWidget* target = host::qtkit::FindWidgetAt("Panel", QPoint(5, 6), &local);
  // ClickWidgetAt runs the label's registered callback once; hidden or null targets return false
  // without clicking.
  EXPECT_TRUE(host::qtkit::ClickWidgetAt(target, local));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(host::qtkit::ClickWidgetAt(p.hidden, QPoint(1, 1)));
  EXPECT_FALSE(host::qtkit::ClickWidgetAt(nullptr, QPoint(1, 1)));

  // A click that deletes its widget.
  QPointer<QFLabel> label = p.label;
  p.label->RegisterClickCallback(
      [&](QWidget* from, const base::variant::Variant*) { delete from; });
  // The click still reports true though its callback deleted the widget; the QPointer confirms the
  // deletion.
  EXPECT_TRUE(host::qtkit::ClickWidgetAt(label, QPoint(2, 2)));
  EXPECT_TRUE(label.isNull());
}

}  // namespace
