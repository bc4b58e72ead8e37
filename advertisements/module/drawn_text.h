// Texts from outside (the backend's, a package's) as the module's views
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
// The same for UTF-8 text, counted in the units Qt decodes it to.
QString DrawnText(const std::string& utf8);
// The same as UTF-8, for a view that takes UTF-8 (the declarative
// components): a text of at most kMaxDrawnTextLength units byte for byte,
// a longer one up to the last sequence that ends at or before that many.
std::string DrawnUtf8(const std::string& utf8);
// UTF-8 text drawn on one line: up to its first zero byte, without its line
// feeds, cut as above; decoded only until that many units are left.
QString DrawnLine(const std::string& utf8);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_DRAWN_TEXT_H_
