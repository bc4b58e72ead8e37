// Paints a laid-out declarative tree with one painter, in emission order:
// a view's background, then its own content (a text line, a picture),
// then its children over it. What a view is clipped to clips its whole
// subtree; a rounded clip is drawn with antialiased edges. Views under a
// KLVisibility whose value is false are not painted.
#ifndef HOST_KLUI_CANVAS_PAINTER_H_
#define HOST_KLUI_CANVAS_PAINTER_H_

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <map>

#include "klui/view.h"

class QPainter;

namespace klui {

class PictureLoader;
class TextMetrics;

// The subtrees of rounded layers a canvas painted, as they were painted, at
// the device pixel ratio of the paint: a repaint at that ratio while nothing
// of its tree changed lays the same pixels through the outline again
// instead of painting them anew. Cleared at every change of the tree, its
// pictures or its size.
class LayerCache {
 public:
  // Every layer is stale; their images are kept to be painted in again.
  void Clear();
  // What the view's layer was painted as in that frame at that ratio since
  // the last Clear; null when it was not.
  const QImage* Find(const View* view, const QRectF& frame, qreal ratio) const;
  // The image to paint the view's layer in, `size` device pixels at the
  // ratio, cleared: the one it was last painted in when that is as large.
  // It is the layer from then on.
  QImage* Repaint(const View* view, const QRectF& frame, qreal ratio, const QSize& size);

 private:
  struct Layer {
    QRectF frame;
    QImage image;
    bool fresh = false;
  };
  std::map<const View*, Layer> layers_;
};

// `texts`, when given, is what the process has learnt of its texts
// (TextMetrics::Shared()); `layers` the canvas's own. Layers are painted at
// the device pixel ratio of the device the painter draws on.
void PaintTree(QPainter* painter, const View* root, PictureLoader* pictures,
               TextMetrics* texts = nullptr, LayerCache* layers = nullptr);

// The frame as a Qt rectangle.
QRectF FrameRect(const View* view);
// The outline the view clips its subtree to; empty when it clips nothing.
QPainterPath ClipPath(const View* view);
// False for the content of a KLVisibility whose value is false, and below.
bool ShownHere(const View* view);

}  // namespace klui

#endif  // HOST_KLUI_CANVAS_PAINTER_H_
