// The host kit's style-sheet builder for one widget. Only checked values go
// into the sheet: a colour that is not one, or a name that is no
// identifier, is refused and leaves what was set before.
#ifndef QTKIT_QSS_SETTER_H_
#define QTKIT_QSS_SETTER_H_

#include <utility>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QssSetter {
 public:
  explicit QssSetter(QWidget* widget = nullptr);
  QssSetter(const QssSetter&) = delete;
  QssSetter& operator=(const QssSetter&) = delete;
  ~QssSetter() {}

  // The widget UseQss styles; the declarations stay.
  void Bind(QWidget* widget);
  // The rules are written for "#name" alone, so they reach the bound widget
  // and none of its children; with apply_to_widget the bound widget takes
  // that object name now. False for a name that is not an identifier.
  bool SetObjectName(const QString& name, bool apply_to_widget);
  // argb as 0xAARRGGBB: 0 is transparent.
  void SetBGColor(QRgb argb);
  bool SetBGColor(const QString& color);
  void SetColor(QRgb argb);
  bool SetColor(const QString& color);
  // In pixels; a size not above 0 is refused.
  bool SetFontSize(int pixels);
  void SetNoneBorder();
  // Styles the bound widget. With an object name the built rule follows the
  // widget's own sheet, in place of a rule built before for the same name
  // (by this setter or another), so the widget keeps its own style; without
  // one the built declarations replace the sheet. A sheet the widget has
  // already is left as it is. False without a widget.
  bool UseQss();
  // The rule (or declarations) UseQss puts on the widget.
  QString BuildQss() const;

 private:
  void SetDeclaration(const QString& property, const QString& value);

  QPointer<QWidget> widget_;
  QString object_name_;
  // In the order first set; a later value replaces the earlier one.
  std::vector<std::pair<QString, QString>> declarations_;
};

#endif  // QTKIT_QSS_SETTER_H_
