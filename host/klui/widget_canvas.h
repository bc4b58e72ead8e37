// The Qt widget a declarative widget is drawn on: one per extension widget.
// It lays its tree out in its own width, paints it, and takes the pointer
// for the tree's buttons: the topmost visible button under the pointer is
// in its hover state, a press puts it in its pressed state, and a release
// over the button that was pressed clicks it. The cursor is the topmost
// button's cursor shape (the arrow where it has none or over no button).
#ifndef HOST_KLUI_WIDGET_CANVAS_H_
#define HOST_KLUI_WIDGET_CANVAS_H_

#include <functional>
#include <memory>

#include <QPointF>
#include <QWidget>

#include "host/klui/canvas_painter.h"
#include "host/klui/picture_loader.h"
#include "klui/interaction_source.h"
#include "klui/view.h"

namespace klui {

class ButtonView;

class WidgetCanvas : public QWidget {
 public:
  // Draws the tree under `root`, which outlives the canvas or is released
  // first (ReleaseTree).
  explicit WidgetCanvas(View* root, QWidget* parent = nullptr);
  ~WidgetCanvas() override;

  View* root() const { return root_; }
  // Forgets the tree: nothing of it is touched any more.
  void ReleaseTree();
  // Told the tree's height after each layout that changed it.
  void SetHeightListener(std::function<void(int height)> listener);
  // Lays the tree out in the canvas's width when something changed, and
  // tells its pictures which sources the tree uses now.
  void Settle();

  // The topmost visible button at the point (canvas coordinates); null
  // when there is none.
  ButtonView* ButtonAt(const QPointF& point);
  // Asks for the pictures of every shown view now, rather than at the
  // next paint, so that their fetches start.
  void RequestPictures();
  // Fetches of pictures still running.
  int pictures_loading() const { return pictures_.loading(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The pointer is at `point` (or gone, when null): the button states and
  // the cursor follow.
  void PointerAt(const QPointF* point);
  void SetHover(ButtonView* button);

  View* root_;
  PictureLoader pictures_;
  // Forgotten whenever the tree tells of a change.
  LayerCache layers_;
  std::function<void(int)> on_height_;
  int last_height_ = -1;
  // The buttons the pointer is over and pressed; weak, as a click or a new
  // value may take them away.
  std::weak_ptr<MutableInteractionSource> hover_;
  std::weak_ptr<MutableInteractionSource> pressed_;
};

}  // namespace klui

#endif  // HOST_KLUI_WIDGET_CANVAS_H_
