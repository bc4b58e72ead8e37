// Text layout helpers of the library's native Qt views.
#ifndef KLUI_KL_QT_TEXT_HELPER_H_
#define KLUI_KL_QT_TEXT_HELPER_H_

#include <QFont>
#include <QString>
#include <QStringList>

class KLQtTextHelper {
 public:
  // Fills lines (emptied first) with text broken at line-break
  // opportunities so that each line fits width in font; a word wider than
  // width is broken between characters, at least one to a line, so the
  // split always ends. The space at a break is dropped. An empty text or a
  // width below 1 gives no line.
  static void SplitLinesByWord(const QString& text, const QFont& font, int width,
                               QStringList& lines);
};

#endif  // KLUI_KL_QT_TEXT_HELPER_H_
