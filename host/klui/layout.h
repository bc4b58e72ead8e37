// The layout pass of a declarative tree: every node's frame, in dp, from
// the root's origin.
//
// What the modifiers mean here: a fill spans the parent's bounded width
// (kind 0), height (1) or both (2) by its fraction; a size range narrows
// the bounds it sets and leaves NaN bounds free; paddings add up and inset
// the content; wrap content (direction 0 horizontal, 1 vertical, 2 both)
// lets the content be smaller than the view must be and places it by its
// alignment. A box stacks its children at their alignment (top start when
// they have none; a conditional's own alignment places its content). A box
// negotiating its size (mode 2) takes its size from what its children fix
// (pictures count only by their set sizes) and then lays every child out
// in that size, so filling children cover it. Rows and columns place their
// children in emission order, the arrangement's spacing apart; children
// without a weight are measured first, by ascending measure priority (none
// is 0), each in what the earlier ones left; weighted children share the
// rest by weight. A row centres its children by its vertical alignment.
// Texts take one line's advance, pictures their own size, kept in
// proportion when one side is set.
#ifndef HOST_KLUI_LAYOUT_H_
#define HOST_KLUI_LAYOUT_H_

#include "klui/view.h"

namespace klui {

class TextMetrics;

// Lays out the tree under `root` in exactly `width`, and exactly `height`
// when it is a number (NaN: as high as its content). The root's frame is
// its size at (0, 0); the root is no longer stale. Texts are measured
// through `texts` when there is one.
void LayoutTree(View* root, double width, double height, TextMetrics* texts = nullptr);

// Lays out again only when something changed since the last layout.
void EnsureLayout(View* root, double width, double height, TextMetrics* texts = nullptr);

}  // namespace klui

#endif  // HOST_KLUI_LAYOUT_H_
