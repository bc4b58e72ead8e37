// A kit label's size hints equal a plain QLabel's for the same text and
// settings, also after they change (against a label given the settings
// afresh: QLabel keeps a stale hint when only its minimum size changes).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QString>

#include "host/qtkit/text_bounds_cache.h"
#include "qtkit/qf_label.h"

namespace {

// Compares both the preferred and the minimum hint, since a label can agree with QLabel on one and
// not the other.
void ExpectSameHints(QLabel* plain, QFLabel* kit) {
  EXPECT_EQ(kit->sizeHint(), plain->sizeHint());
  EXPECT_EQ(kit->minimumSizeHint(), plain->minimumSizeHint());
}

TEST(QFLabelHintTest, HintsAreAPlainLabelsForEveryTextAndSetting) {
  // The texts cover an empty text, a single 2000-letter word with no break point, a non-ASCII
  // UTF-8 text, a line break, a tab, leading and trailing spaces, an ampersand, and an inserted
  // single character.
  const std::vector<QString> texts = {
      "Collect your coupon now",
      "",
      QString(2000, QChar('w')),
      QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"),
      "two\nlines",
      "tab\there",
      "  spaced  ",
      "&Open",
      QString("long") + QChar(0x9c) + "short",
  };
  // The name goes into the trace, so a failure shows which setting broke.
  struct Setting {
    std::string name;
    std::function<void(QLabel*)> apply;
  };
  const std::vector<Setting> settings = {
      {"default", [](QLabel*) {}},
      {"text sheet",
       [](QLabel* l) { l->setStyleSheet("font-size: 12px;color:#333333"); }},
      {"sheet with border and padding",
       [](QLabel* l) {
         l->setStyleSheet("border: 2px solid red; padding: 3px 5px; font-size: 10px");
       }},
      {"right, centred",
       [](QLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
      {"centred", [](QLabel* l) { l->setAlignment(Qt::AlignCenter); }},
      {"bottom", [](QLabel* l) { l->setAlignment(Qt::AlignBottom); }},
      {"margin and indent",
       [](QLabel* l) {
         l->setMargin(3);
         l->setIndent(5);
       }},
      {"frame without indent",
       [](QLabel* l) {
         // A frame is set while the indent keeps its default, so QLabel's own rule for the indent
         // beside a frame is compared too.
         l->setFrameStyle(QFrame::Box | QFrame::Plain);
         l->setLineWidth(2);
       }},
      {"minimum size and contents margins",
       [](QLabel* l) {
         l->setMinimumSize(300, 40);
         l->setContentsMargins(1, 2, 3, 4);
       }},
      {"word wrap", [](QLabel* l) { l->setWordWrap(true); }},
      {"selectable",
       [](QLabel* l) { l->setTextInteractionFlags(Qt::TextSelectableByMouse); }},
      {"buddy", [](QLabel* l) { l->setBuddy(l->parentWidget()); }},
  };
  // Every setting is crossed with every text. Each pair gets fresh labels under a fresh parent, so
  // no state carries over from the pair before.
  for (const Setting& setting : settings) {
    for (const QString& text : texts) {
      // left(20) keeps the 2000-letter text from flooding the trace.
      SCOPED_TRACE(setting.name + " / " + text.left(20).toStdString());
      QWidget parent;
      auto* plain = new QLabel(&parent);
      auto* kit = new QFLabel(&parent);
      // Only the plain label is switched to plain text and the kit label keeps its default, so the
      // hints match only if the kit label measures text as plain text too.
      plain->setTextFormat(Qt::PlainText);
      // The setting goes in before the text, in the same order for both labels. The buddy setting
      // points both labels at the same parent.
      for (QLabel* label : {plain, static_cast<QLabel*>(kit)}) {
        setting.apply(label);
        label->setText(text);
      }
      ExpectSameHints(plain, kit);
    }
  }
}

// One kit label lives through all the steps, so its hints must follow each change. The plain label
// for a step is built fresh and cannot hold a stale hint.
TEST(QFLabelHintTest, HintsFollowChangesOfTextFontAndSettings) {
  QWidget parent;
  auto* kit = new QFLabel(&parent);
  // Each step builds on the ones before. Word wrap is turned on and off again, and the text is
  // emptied first by setText and then by clear, so the hint must go back to an earlier value
  // instead of keeping the last one.
  const std::vector<std::function<void(QLabel*)>> steps = {
      [](QLabel* l) { l->setText("Open"); },
      [](QLabel* l) { l->setText("Collect your coupon now"); },
      [](QLabel* l) { l->setStyleSheet("font-size: 12px;color:#FF6600"); },
      [](QLabel* l) { l->setStyleSheet("font-size: 20px;color:#FF6600"); },
      [](QLabel* l) {
        QFont font = l->font();
        font.setBold(true);
        l->setFont(font);
      },
      [](QLabel* l) { l->setMargin(4); },
      [](QLabel* l) { l->setIndent(7); },
      [](QLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignBottom); },
      [](QLabel* l) { l->setFrameStyle(QFrame::Panel | QFrame::Sunken); },
      [](QLabel* l) { l->setMinimumWidth(400); },
      [](QLabel* l) { l->setContentsMargins(2, 2, 2, 2); },
      [](QLabel* l) { l->setWordWrap(true); },
      [](QLabel* l) { l->setWordWrap(false); },
      [](QLabel* l) { l->setText(""); },
      [](QLabel* l) { l->clear(); },
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    steps[i](kit);
    auto* plain = new QLabel(&parent);
    plain->setTextFormat(Qt::PlainText);
    // Replays steps 0 to i on the new label; at i = 5 it gets two texts, two sheets, a bold font
    // and margin 4. These labels pile up under parent until the test ends.
    for (size_t j = 0; j <= i; ++j) steps[j](plain);
    ExpectSameHints(plain, kit);
  }
}

// Each egg brings new labels with the texts and fonts of the last one: the
// second label's line is not laid out again, and a label whose font or
// text differs in any way is measured for itself.
TEST(QFLabelHintTest, LabelsShareTheMeasureOfTheSameLineInTheSameFont) {
  // The cache is shared by the whole process, so its hit count includes earlier measurements; the
  // test compares only the counts before and after.
  host::qtkit::TextBoundsCache& cache = host::qtkit::TextBoundsCache::Shared();
  QWidget parent;
  // Both labels get the sheet before the text.
  auto make = [&parent](const QString& text, const QString& sheet) {
    auto* kit = new QFLabel(&parent);
    auto* plain = new QLabel(&parent);
    plain->setTextFormat(Qt::PlainText);
    for (QLabel* label : {static_cast<QLabel*>(kit), plain}) {
      label->setStyleSheet(sheet);
      label->setText(text);
    }
    return std::make_pair(kit, plain);
  };
  const QString text = "Shared line of the hint test";
  const QString sheet = "font-size: 12px;color:#333333";
  auto first = make(text, sheet);
  ExpectSameHints(first.second, first.first);
  // The count is read after the first pair, so any later increase comes from measuring the second
  // pair.
  const size_t hits = cache.hits();
  auto second = make(text, sheet);
  ExpectSameHints(second.second, second.first);
  EXPECT_GT(cache.hits(), hits);

  struct Other {
    std::string name;
    QString text;
    QString sheet;
  };
  // Each entry differs from the shared text and sheet in exactly one way. A hint that matches a
  // plain label shows the line measure cached for the first pair was not reused.
  const std::vector<Other> others = {
      {"larger font", text, "font-size: 13px;color:#333333"},
      {"bold", text, "font-size: 12px;font-weight: bold"},
      {"italic", text, "font-size: 12px;font-style: italic"},
      {"other family", text, "font-size: 12px;font-family: monospace"},
      {"one letter more", text + "s", sheet},
      {"other case", text.toUpper(), sheet},
  };
  for (const Other& other : others) {
    SCOPED_TRACE(other.name);
    auto labels = make(other.text, other.sheet);
    ExpectSameHints(labels.second, labels.first);
  }
}

}  // namespace
