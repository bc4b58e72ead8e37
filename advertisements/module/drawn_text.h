// Texts from outside (the backend's, a package's) as the module's Qt views
// draw them. Laying out and painting a text costs in proportion to its
// length on every step that shows the view, and no window shows more than a
// line or two, so a view is handed a bounded prefix; the records, the log
// and the reports keep the text as it came.
#ifndef ADVERTISEMENTS_MODULE_DRAWN_TEXT_H_
#define ADVERTISEMENTS_MODULE_DRAWN_TEXT_H_

#include <string>

#include <QString>

namespace advertisements {

// In UTF-16 units, a QString's length.
inline constexpr int kMaxDrawnTextLength = 1000;

// `text` cut to at most kMaxDrawnTextLength units; a cut that would split a
// surrogate pair leaves the pair out whole.
QString DrawnText(QString text);
// The same for UTF-8 text.
QString DrawnText(const std::string& utf8);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_DRAWN_TEXT_H_
