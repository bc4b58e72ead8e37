// How big a view's content is on its own: a line of text in a font, a
// picture from its source. The layout asks here, and so may a test that
// pins what the layout made of it.
#ifndef HOST_KLUI_CONTENT_MEASURE_H_
#define HOST_KLUI_CONTENT_MEASURE_H_

#include <cstddef>
#include <functional>
#include <string>

#include <QFont>

namespace klui {

struct ContentSize {
  double width = 0.0;
  double height = 0.0;
};

// One line of the text: its advance and the font's line height, for a
// pixel size and a CSS weight (400 normal, 700 bold). Without a GUI
// application there are no fonts; each character then takes 0.6 of the
// pixel size and a line 1.2 of it.
ContentSize MeasureText(const std::string& text, double pixel_size, int weight);

// The font a text is measured and drawn in.
QFont TextFont(double pixel_size, int weight);

// The picture's own size. Local pictures are read: a path, a "file:"
// address, a ":/" or "qrc:" resource; an address has the size of the
// picture fetched for it, once one was. Anything else, an empty source or
// an unreadable file has no size (false). A local file is looked at each
// time but read once while it stays the same file, by its path, size,
// modification time and inode: what was learnt of it is kept with the
// fetched sizes.
bool ImageSourceSize(const std::string& source, ContentSize* size);
// What a canvas fetched for an address, for the next layouts. What was
// learnt of this many addresses and local files is kept, the least
// recently used going first.
inline constexpr size_t kMaxFetchedPictureSizes = 64;
void RememberPictureSize(const std::string& source, const ContentSize& size);
// Back to a fresh process's: no picture's size is known.
void ForgetPictureSizes();

}  // namespace klui

#endif  // HOST_KLUI_CONTENT_MEASURE_H_
