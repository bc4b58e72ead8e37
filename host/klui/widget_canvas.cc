#include "host/klui/widget_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "host/klui/button_view.h"
#include "host/klui/canvas_painter.h"
#include "host/klui/layout.h"
#include "host/klui/text_metrics.h"
#include "klui/drawable.h"

namespace klui {

namespace {

constexpr int kLastCursorShape = Qt::DragLinkCursor;

bool Contains(const QRectF& rect, const QPointF& point) {
  return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
         point.y() < rect.bottom();
}

// Later buttons in emission order are painted over earlier ones.
void FindButton(View* view, const QPointF& point, ButtonView** found) {
  if (!ShownHere(view)) return;
  const QPainterPath clip = ClipPath(view);
  if (!clip.isEmpty() && !clip.contains(point)) return;
  if (view->kind() == ViewKind::kButton && Contains(FrameRect(view), point))
    *found = static_cast<ButtonView*>(view);
  for (const std::unique_ptr<View>& child : view->children())
    FindButton(child.get(), point, found);
}

void RequestPicturesOf(const View* view, PictureLoader* pictures) {
  if (!ShownHere(view)) return;
  if (view->kind() == ViewKind::kComponentImage) {
    if (!pictures->Picture(view->Property("url").AsStr()))
      pictures->Picture(Drawable::From(view->Property("placeholder")).source());
  } else if (view->kind() == ViewKind::kImage) {
    pictures->Picture(Drawable::From(view->Property("drawable")).source());
  }
  for (const std::unique_ptr<View>& child : view->children())
    RequestPicturesOf(child.get(), pictures);
}

// Every picture source of the tree, shown or not: a view hidden a moment
// finds its picture again.
void CollectSources(const View* view, std::set<std::string>* sources) {
  if (view->kind() == ViewKind::kComponentImage) {
    sources->insert(view->Property("url").AsStr());
    sources->insert(Drawable::From(view->Property("placeholder")).source());
  } else if (view->kind() == ViewKind::kImage) {
    sources->insert(Drawable::From(view->Property("drawable")).source());
  }
  for (const std::unique_ptr<View>& child : view->children())
    CollectSources(child.get(), sources);
}

Qt::CursorShape CursorOf(const View* button) {
  if (!button) return Qt::ArrowCursor;
  const base::variant::Variant& shape = button->PropertyElementValue("cursor_shape");
  const int64_t code = shape.AsInteger();
  if (shape.IsNull() || code < 0 || code > kLastCursorShape) return Qt::ArrowCursor;
  return static_cast<Qt::CursorShape>(code);
}

}  // namespace

WidgetCanvas::WidgetCanvas(View* root, QWidget* parent)
    : QWidget(parent), root_(root), pictures_([this] {
        // A fetched picture may give a view its size: the tree is laid out
        // again now, while the picture comes in, rather than in the paint.
        if (!root_) return;
        root_->NotifyChanged();
        Settle();
      }) {
  setMouseTracking(true);
  if (root_) {
    QPointer<WidgetCanvas> self(this);
    root_->SetChangeListener([self] {
      if (!self) return;
      self->layers_.Clear();
      self->update();
    });
  }
}

WidgetCanvas::~WidgetCanvas() { ReleaseTree(); }

void WidgetCanvas::ReleaseTree() {
  if (root_) root_->SetChangeListener(nullptr);
  root_ = nullptr;
  layers_.Clear();
  hover_.reset();
  pressed_.reset();
}

void WidgetCanvas::SetHeightListener(std::function<void(int)> listener) {
  on_height_ = std::move(listener);
}

void WidgetCanvas::Settle() {
  if (!root_) return;
  // A layout follows each change of the tree or of the width. Told before
  // it, the loader gives it the sizes of the pictures in use.
  if (root_->layout_stale() || root_->frame().width != width()) {
    std::set<std::string> sources;
    CollectSources(root_, &sources);
    pictures_.UseOnly(sources);
  }
  EnsureLayout(root_, width(), std::nan(""), &TextMetrics::Shared());
  const int height = static_cast<int>(std::ceil(root_->frame().height));
  if (height == last_height_) return;
  last_height_ = height;
  if (on_height_) on_height_(height);
}

ButtonView* WidgetCanvas::ButtonAt(const QPointF& point) {
  if (!root_) return nullptr;
  Settle();
  ButtonView* found = nullptr;
  FindButton(root_, point, &found);
  return found;
}

void WidgetCanvas::RequestPictures() {
  if (root_) RequestPicturesOf(root_, &pictures_);
}

void WidgetCanvas::paintEvent(QPaintEvent*) {
  if (!root_) return;
  Settle();
  QPainter painter(this);
  PaintTree(&painter, root_, &pictures_, &TextMetrics::Shared(), &layers_);
}

void WidgetCanvas::SetHover(ButtonView* button) {
  const std::shared_ptr<MutableInteractionSource> was = hover_.lock();
  const std::shared_ptr<MutableInteractionSource> now =
      button ? button->shared_interaction_source() : nullptr;
  const std::shared_ptr<MutableInteractionSource> pressed = pressed_.lock();
  hover_ = now;
  // A held press shows only on its own button, and only while the pointer
  // is over it; no other button hovers meanwhile.
  auto state_of = [&](const std::shared_ptr<MutableInteractionSource>& source) {
    if (pressed) return source == pressed && source == now ? ButtonState::kPressed
                                                           : ButtonState::kNormal;
    return source == now ? ButtonState::kHover : ButtonState::kNormal;
  };
  for (const auto& source : {was, now, pressed}) {
    if (source) source->SetState(state_of(source));
  }
}

void WidgetCanvas::PointerAt(const QPointF* point) {
  ButtonView* button = point ? ButtonAt(*point) : nullptr;
  SetHover(button);
  // The button may have been rebuilt by its new state: look again.
  button = point ? ButtonAt(*point) : nullptr;
  const Qt::CursorShape shape = CursorOf(button);
  if (cursor().shape() != shape) setCursor(shape);
}

void WidgetCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->localPos();
  PointerAt(&point);
}

void WidgetCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF point = event->localPos();
  ButtonView* button = ButtonAt(point);
  pressed_ = button ? button->shared_interaction_source()
                    : std::shared_ptr<MutableInteractionSource>();
  PointerAt(&point);
}

void WidgetCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF point = event->localPos();
  std::shared_ptr<MutableInteractionSource> pressed = pressed_.lock();
  pressed_.reset();
  ButtonView* button = ButtonAt(point);
  QPointer<WidgetCanvas> self(this);
  if (pressed && button && button->shared_interaction_source() == pressed) {
    pressed->SetState(ButtonState::kHover);
    // The click may change the tree or take the canvas away.
    button->Click();
    if (!self) return;
  } else if (pressed) {
    pressed->SetState(ButtonState::kNormal);
  }
  PointerAt(&point);
}

void WidgetCanvas::leaveEvent(QEvent*) {
  PointerAt(nullptr);
}

void WidgetCanvas::resizeEvent(QResizeEvent*) {
  layers_.Clear();
  if (root_) root_->set_layout_stale(true);
}

}  // namespace klui
