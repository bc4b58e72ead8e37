// The base of the library's native Qt views: a view type, setters by
// property name, and the defaults of every hook. A native view derives from
// QWidget first and from this class second, and overrides the hooks it
// needs (usually MeasureContent and PaintContent).
#ifndef KLUI_KL_QT_VIEW_H_
#define KLUI_KL_QT_VIEW_H_

#include <functional>
#include <map>
#include <string>

#include <QWidget>

#include "base/variant/variant.h"
#include "klui/kl_qt_abstract_view.h"

namespace klui {

class KLQtView : public KLQtAbstractView {
 public:
  using Setter = std::function<void(const base::variant::Variant*)>;

  explicit KLQtView(const std::string& view_type);
  ~KLQtView() override;

  const std::string& ViewType() const override { return view_type_; }
  // Calls the setter registered under the name; other names are ignored.
  void ApplyProperty(const std::string& name, const base::variant::Variant* value) override;

  bool IsStaticContent() override { return true; }
  // Compiled with the class that derives from QWidget, so the answer is
  // that class's own widget part.
  QWidget* AsQWidget() override { return dynamic_cast<QWidget*>(this); }
  NativeView* NativeViewRef() override { return this; }
  std::string DumpFrame() override { return std::string(); }
  void RequestMeasureAndLayout() override {}
  void RequestFrame() override {}
  void RequestPostFrame() override {}
  void ConstructLayerTree() override {}
  void UpdateLayerTree() override {}
  void UpdateLayers() override {}
  void UpdateLayerProperties() override {}
  void AdjustMouseStatus() override {}
  void OnWindowStateChanged(int) override {}
  void OnWindowSizeChanged(int, int) override {}
  // No content of its own: the bounds' minimum.
  void MeasureContent(uint32_t mode, const KLDSize& min_size, const KLDSize& max_size,
                      KLDSize& out_size) override;
  void PaintContent(QPainter*) override {}

 protected:
  // A later registration under the same name replaces the earlier one.
  void RegisterSetter(const std::string& name, Setter setter);

 private:
  std::string view_type_;
  std::map<std::string, Setter> setters_;
};

}  // namespace klui

#endif  // KLUI_KL_QT_VIEW_H_
