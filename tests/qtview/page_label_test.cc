// The stand-in browser's page label against a QLabel set up the same way:
// the same pixels, painted whole or in part, inside a styled parent.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "host/qtkit/page_label.h"

namespace {

struct Case {
  const char* name;
  QString text;
  std::function<void(QLabel*)> set_up;
};

// The label inside a parent with a style sheet, as the waiting room holds
// the page; painted into a picture over that parent's background.
QImage Painted(QLabel* label, const Case& c, const QRegion& region = QRegion()) {
  QWidget parent;
  parent.setObjectName(QStringLiteral("Host"));
  parent.setStyleSheet(QStringLiteral("QWidget#Host{background-color:#202830; border-radius: 4px;}"));
  parent.resize(220, 120);
  label->setParent(&parent);
  label->setGeometry(6, 4, 200, 100);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: #F0F2F5;"));
  if (c.set_up) c.set_up(label);
  label->setText(c.text);
  parent.ensurePolished();
  QImage shot(parent.size(), QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::transparent);
  parent.render(&shot, QPoint(), region.isEmpty() ? QRegion(parent.rect()) : region);
  label->setParent(nullptr);
  return shot;
}

TEST(PageLabelTest, PaintsThePixelsOfAQLabel) {
  const std::vector<Case> cases = {
      {"a page's words, wrapped and centred",
       QStringLiteral("The waiting room video is playing. Details of the spring launch follow "
                      "in a moment; stay in the room."),
       nullptr},
      {"tabs, line feeds and returns",
       QStringLiteral("one\ttwo\nthree\r\nfour"), nullptr},
      {"at the top left, not wrapped",
       QStringLiteral("A line that runs\tpast the edge of its label without breaking"),
       [](QLabel* l) {
         l->setWordWrap(false);
         l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
       }},
      {"with a margin", QStringLiteral("Inset by its margin on every side"),
       [](QLabel* l) { l->setMargin(9); }},
      {"in a frame", QStringLiteral("Framed"),
       [](QLabel* l) { l->setFrameStyle(QFrame::Box | QFrame::Plain); }},
      {"rich text", QStringLiteral("<b>bold</b> words"),
       [](QLabel* l) { l->setTextFormat(Qt::RichText); }},
      {"disabled", QStringLiteral("Not for now"), [](QLabel* l) { l->setEnabled(false); }},
  };
  for (const Case& c : cases) {
    QLabel plain;
    host::qtkit::PageLabel page;
    const QImage expected = Painted(&plain, c);
    EXPECT_EQ(Painted(&page, c), expected) << c.name;
    // Again, from the lines it kept, and in part.
    EXPECT_EQ(Painted(&page, c), expected) << c.name;
    const QRegion part(QRect(90, 40, 30, 20));
    EXPECT_EQ(Painted(&page, c, part), Painted(&plain, c, part)) << c.name;
  }
}

}  // namespace
