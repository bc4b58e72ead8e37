// A native view on the Qt side: a widget that the library measures, places
// and paints through the hooks below, and that holds the widgets of native
// views created inside it.
#ifndef KLUI_KL_QT_ABSTRACT_VIEW_H_
#define KLUI_KL_QT_ABSTRACT_VIEW_H_

#include <cstdint>
#include <string>

#include "base/variant/variant.h"
#include "klui/dimension.h"
#include "klui/native_view.h"

class QPainter;
class QWidget;

namespace klui {

class KLQtAbstractView : public NativeView {
 public:
  KLQtAbstractView();
  ~KLQtAbstractView() override;

  KLQtAbstractView* AsQtAbstractView() override;

  // The library's hooks. A view whose content never changes on its own
  // is static: it is painted again only when it says its content changed.
  virtual bool IsStaticContent() = 0;
  virtual QWidget* AsQWidget() = 0;
  virtual NativeView* NativeViewRef() = 0;
  // A description of the last frame, for the library's diagnostics.
  virtual std::string DumpFrame() = 0;
  virtual void RequestMeasureAndLayout() = 0;
  virtual void RequestFrame() = 0;
  virtual void RequestPostFrame() = 0;
  virtual void ConstructLayerTree() = 0;
  virtual void UpdateLayerTree() = 0;
  virtual void UpdateLayers() = 0;
  virtual void UpdateLayerProperties() = 0;
  virtual void AdjustMouseStatus() = 0;
  virtual void OnWindowStateChanged(int state) = 0;
  virtual void OnWindowSizeChanged(int width, int height) = 0;
  // The content's size under the bounds (sizes are width, height).
  virtual void MeasureContent(uint32_t mode, const KLDSize& min_size, const KLDSize& max_size,
                              KLDSize& out_size) = 0;
  // Paints the content into the painter, in the widget's coordinates.
  virtual void PaintContent(QPainter* painter) = 0;

  // Puts a widget into this view at index (among the widgets it holds),
  // as a child of this view's widget.
  virtual void AddSubView(QWidget* widget, int index);

  // From now on the widget's paint events paint through PaintContent; the
  // library does this once it holds the native view.
  void PaintWithContentHook();

  // The library measures and paints the view again.
  void NotifyContentUpdate();
  // Delivers an event to the declarative view.
  void DispatchEvent(long id, const base::variant::Variant& args,
                     base::variant::Variant& result);

  // NativeView: measuring and placing go through the hooks and the widget.
  void Measure(uint32_t mode, const KLDSize& min_size, const KLDSize& max_size,
               KLDSize& out_size) override;
  void Place(double x, double y, double width, double height) override;

 private:
  bool paints_with_content_hook_ = false;
};

}  // namespace klui

#endif  // KLUI_KL_QT_ABSTRACT_VIEW_H_
