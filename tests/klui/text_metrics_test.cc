// What the canvases learnt of their texts holds only for the font they were
// measured in.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>

#include <string>

#include "host/klui/content_measure.h"
#include "host/klui/text_metrics.h"
#include "host/testing/gui_application.h"

namespace {

// Puts the application's font back, for the tests after it in the process.
class ApplicationFontRestorer {
 public:
  // Keeps a copy of the application font as it is at construction.
  ApplicationFontRestorer() : font_(QGuiApplication::font()) {}
  // Putting the font back on destruction also covers a failed ASSERT, which leaves the test body
  // early.
  ~ApplicationFontRestorer() { QGuiApplication::setFont(font_); }

 private:
  QFont font_;
};

TEST(TextMetricsTest, SizesAndElisionsFollowAChangeOfTheApplicationFont) {
  host::testing::EnsureGuiApplication();
  const ApplicationFontRestorer restorer;
  const std::string text = "Meet better with the new whiteboard";
  const QString line = QString::fromStdString(text);
  klui::TextMetrics metrics;
  // These first calls are made with the old font, so the metrics object has results it could
  // wrongly reuse later.
  const klui::ContentSize before = metrics.Measure(text, 14, 400);
  const QString elided_before = metrics.Elided(line, 14, 400, 120);

  QFont wider = QGuiApplication::font();
  // Two units of absolute letter spacing widen every line of text, so sizes and elisions must
  // change.
  wider.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  QGuiApplication::setFont(wider);

  const klui::ContentSize fresh = klui::MeasureText(text, 14, 400);
  // Unless the font change alters the width, the checks below would prove nothing.
  ASSERT_NE(fresh.width, before.width);
  const klui::ContentSize after = metrics.Measure(text, 14, 400);
  // The metrics object has to answer as a fresh measurement does, not with what it learnt under
  // the old font.
  EXPECT_EQ(after.width, fresh.width);
  EXPECT_EQ(after.height, fresh.height);
  const QString elided =
      QFontMetricsF(klui::TextFont(14, 400)).elidedText(line, Qt::ElideRight, 120);
  ASSERT_NE(elided.toStdString(), elided_before.toStdString());
  EXPECT_EQ(metrics.Elided(line, 14, 400, 120).toStdString(), elided.toStdString());
}

}  // namespace
