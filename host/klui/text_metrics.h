// What the canvases have learnt of their texts: a line's size in a font,
// and the line cut to a width with an ellipsis. Every layout and every
// paint asks again for the same texts, and so does each new canvas of the
// same widget; Qt shapes a text anew each time it is asked, and its answer
// for the same text, font and width never changes. The font starts from
// the application's: what was learnt in another is forgotten.
#ifndef HOST_KLUI_TEXT_METRICS_H_
#define HOST_KLUI_TEXT_METRICS_H_

#include <map>
#include <string>
#include <tuple>

#include <QFont>
#include <QString>

#include "host/klui/content_measure.h"

namespace klui {

class TextMetrics {
 public:
  // The one every canvas of the process shares (UI thread only).
  static TextMetrics& Shared();

  // MeasureText, once per text, pixel size and weight.
  ContentSize Measure(const std::string& text, double pixel_size, int weight);
  // The line elided at its end to `width` in TextFont(pixel_size, weight).
  QString Elided(const QString& line, double pixel_size, int weight, double width);

  // Back to what a fresh process has learnt: nothing.
  void Forget();

 private:
  // Forgets everything when the application, or its font, is not the one
  // the texts were measured under.
  void FollowApplicationFont();

  const void* application_ = nullptr;
  QFont application_font_;
  std::map<std::tuple<std::string, double, int>, ContentSize> sizes_;
  std::map<std::tuple<QString, double, int, double>, QString> elided_;
};

}  // namespace klui

#endif  // HOST_KLUI_TEXT_METRICS_H_
