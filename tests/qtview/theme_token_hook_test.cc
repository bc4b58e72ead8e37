// The host's theme colour tokens in style sheets: a widget's own background
// given as a token is painted in the theme's colour, as the client's style
// system would, while the widget keeps the sheet text it was given.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "base/log/log.h"
#include "host/base/log_control.h"
#include "host/common/ui_state_control.h"
#include "host/qtkit/theme_token_hook.h"
#include "tests/qtview/kit_test_support.h"

namespace {

using base::log::LogRecord;

constexpr char kToken[] = "zv_color_alpha_secondary_0005";

class ThemeTokenHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::log::SetLogSink([this](LogRecord&& r) { logs_.push_back(std::move(r)); });
  }
  void TearDown() override {
    base::log::SetLogSink(nullptr);
    host::ui_state::Reset();
  }

  // A red window with a child over its top left quarter carrying `sheet`,
  // given before the child is first polished or once it is on screen, as
  // drawn.
  static QImage Drawn(const QString& sheet, bool before_polish = false) {
    QWidget window;
    window.setStyleSheet("QWidget#window{background: red;}");
    window.setObjectName("window");
    window.resize(40, 40);
    auto* child = new QWidget(&window);
    child->setGeometry(0, 0, 20, 20);
    if (before_polish) child->setStyleSheet(sheet);
    window.show();
    kit_test::Pump();
    if (!before_polish && !sheet.isEmpty()) child->setStyleSheet(sheet);
    return window.grab().toImage();
  }

  std::vector<std::string> Level2Lines() const {
    std::vector<std::string> lines;
    for (const LogRecord& r : logs_)
      if (r.level == 2) lines.push_back(r.text);
    return lines;
  }

  std::vector<LogRecord> logs_;
};

TEST_F(ThemeTokenHookTest, TheTableGivesFivePercentBlackInTheLightThemeAndWhiteInTheDark) {
  EXPECT_EQ(host::qtkit::ThemeTokenColor(1, kToken), QColor::fromRgba(0x0D000000u));
  EXPECT_EQ(host::qtkit::ThemeTokenColor(2, kToken), QColor::fromRgba(0x0DFFFFFFu));
  // Theme numbers other than 2 read the light table.
  EXPECT_EQ(host::qtkit::ThemeTokenColor(0, kToken), QColor::fromRgba(0x0D000000u));
  EXPECT_EQ(host::qtkit::ThemeTokenColor(7, kToken), QColor::fromRgba(0x0D000000u));
  EXPECT_FALSE(host::qtkit::ThemeTokenColor(1, "zv_color_nothing_0001").isValid());
}

TEST_F(ThemeTokenHookTest, AnOwnBackgroundTokenPaintsAsTheThemesColourWouldInQt) {
  const struct {
    int theme;
    QString sheet;
    // What Qt draws for the sheet the client's style system would give it;
    // empty for no background.
    QString resolved;
  } cases[] = {
      {1, "background: zv_color_alpha_secondary_0005;", "background: #0D000000;"},
      {2, "background: zv_color_alpha_secondary_0005;", "background: #0DFFFFFF;"},
      {1, "background-color:zv_color_alpha_secondary_0005", "background: #0D000000;"},
      {1, "background: blue; background: zv_color_alpha_secondary_0005;", "background: #0D000000;"},
      // A later plain colour is Qt's again.
      {2, "background: zv_color_alpha_secondary_0005; background: blue;", "background: blue;"},
      // A token the table does not have leaves the background unset.
      {1, "background: zv_color_nothing_0001;", ""},
  };
  for (const auto& c : cases) {
    for (bool before_polish : {false, true}) {
      SCOPED_TRACE(c.sheet.toStdString() + (before_polish ? ", before polish" : ", on screen"));
      host::ui_state::SetAppThemeType(c.theme);
      const QImage drawn = Drawn(c.sheet, before_polish);
      EXPECT_NE(drawn.pixelColor(5, 5), QColor(Qt::black));
      EXPECT_EQ(drawn, Drawn(c.resolved));
    }
  }
}

TEST_F(ThemeTokenHookTest, TheSheetTextStaysAndNothingIsStyledAgain) {
  QWidget window;
  window.resize(40, 40);
  auto* child = new QWidget(&window);
  child->setGeometry(0, 0, 20, 20);
  window.show();
  kit_test::Pump();
  kit_test::StyleChanges changes(child);
  const QString sheet = QStringLiteral("background: zv_color_alpha_secondary_0005;");
  child->setStyleSheet(sheet);
  window.grab();
  host::ui_state::SetAppThemeType(2);
  window.grab();
  EXPECT_EQ(child->styleSheet(), sheet);
  EXPECT_EQ(changes.count(), 1);

  // Another colour given back to Qt draws as Qt draws it.
  child->setStyleSheet("background: blue;");
  EXPECT_EQ(window.grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(ThemeTokenHookTest, TokensItLeavesAloneAreToldAtLevel2) {
  Drawn("background: zv_color_nothing_0001;");
  Drawn("color: zv_color_alpha_secondary_0005;");
  Drawn("QWidget{background: zv_color_alpha_secondary_0005;}");
  const std::vector<std::string> lines = Level2Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"zv_color_nothing_0001\" is unknown"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("stays unset"), std::string::npos) << lines[0];
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("\"zv_color_alpha_secondary_0005\""), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find("left to Qt"), std::string::npos) << lines[i];
  }
}

}  // namespace
