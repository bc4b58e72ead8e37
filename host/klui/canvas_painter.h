// Paints a laid-out declarative tree with one painter, in emission order:
// a view's background, then its own content (a text line, a picture),
// then its children over it. What a view is clipped to clips its whole
// subtree; a rounded clip is drawn with antialiased edges. Views under a
// KLVisibility whose value is false are not painted.
#ifndef HOST_KLUI_CANVAS_PAINTER_H_
#define HOST_KLUI_CANVAS_PAINTER_H_

#include <QPainterPath>
#include <QRectF>

#include "klui/view.h"

class QPainter;

namespace klui {

class PictureLoader;

void PaintTree(QPainter* painter, const View* root, PictureLoader* pictures);

// The frame as a Qt rectangle.
QRectF FrameRect(const View* view);
// The outline the view clips its subtree to; empty when it clips nothing.
QPainterPath ClipPath(const View* view);
// False for the content of a KLVisibility whose value is false, and below.
bool ShownHere(const View* view);

}  // namespace klui

#endif  // HOST_KLUI_CANVAS_PAINTER_H_
