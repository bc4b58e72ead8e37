/*
 * Collects property declarations for one widget and writes them out as its style sheet. With no
 * object name set, they form the whole sheet. With a name, they become a "#name{...}" rule
 * appended to the widget's sheet, replacing any rules the setter appended before. The setters only
 * record declarations; nothing reaches the widget until UseQss is called.
 */
#include "qtkit/qss_setter.h"

#include <QRegularExpression>

namespace {

QString ColorText(const QColor& color) {
  // The alpha channel comes first, as "#AARRGGBB", so translucent colours are kept.
  return color.name(QColor::HexArgb);
}

bool IsIdentifier(const QString& name) {
  static const QRegularExpression kIdentifier(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*$"));
  return kIdentifier.match(name).hasMatch();
}

bool ParseColor(const QString& text, QColor* color) {
  // QColor reads "#RGB", "#RRGGBB", "#AARRGGBB", names and "transparent";
  // anything else, such as a sheet fragment, is no colour.
  const QString trimmed = text.trimmed();
  if (!QColor::isValidColor(trimmed)) return false;
  color->setNamedColor(trimmed);
  return color->isValid();
}

// sheet without the rules "#name{...}" that a setter appended before: each
// starts the sheet or follows a rule's end.
QString WithoutBuiltRules(QString sheet, const QString& name) {
  const QString head = QLatin1Char('#') + name + QLatin1Char('{');
  int from = 0;
  for (;;) {
    const int at = sheet.indexOf(head, from);
    if (at < 0) return sheet;
    const int end = sheet.indexOf(QLatin1Char('}'), at + head.size());
    if (end < 0) return sheet;
    // Example: in "a{x}#b{color:red;}" with the name b, the rule at 4 follows a "}" and is
    // removed, leaving "a{x}"; a "#b{" found anywhere else is skipped.
    if (at == 0 || sheet.at(at - 1) == QLatin1Char('}')) {
      sheet.remove(at, end + 1 - at);
      from = at;
    } else {
      from = end + 1;
    }
  }
}

}  // namespace

QssSetter::QssSetter(QWidget* widget) : widget_(widget) {}

void QssSetter::Bind(QWidget* widget) { widget_ = widget; }

bool QssSetter::SetObjectName(const QString& name, bool apply_to_widget) {
  // A rejected name leaves the previous one in place.
  if (!IsIdentifier(name)) return false;
  object_name_ = name;
  if (apply_to_widget && widget_) widget_->setObjectName(name);
  return true;
}

void QssSetter::SetBGColor(QRgb argb) {
  SetDeclaration(QStringLiteral("background-color"),
                 ColorText(QColor::fromRgba(argb)));
}

bool QssSetter::SetBGColor(const QString& color) {
  QColor parsed;
  // An unreadable colour leaves the earlier background untouched, and false is returned.
  if (!ParseColor(color, &parsed)) return false;
  SetDeclaration(QStringLiteral("background-color"), ColorText(parsed));
  return true;
}

void QssSetter::SetColor(QRgb argb) {
  SetDeclaration(QStringLiteral("color"), ColorText(QColor::fromRgba(argb)));
}

bool QssSetter::SetColor(const QString& color) {
  QColor parsed;
  if (!ParseColor(color, &parsed)) return false;
  SetDeclaration(QStringLiteral("color"), ColorText(parsed));
  return true;
}

bool QssSetter::SetFontSize(int pixels) {
  // Zero and negative sizes are refused, and any earlier size is kept.
  if (pixels <= 0) return false;
  SetDeclaration(QStringLiteral("font-size"),
                 QString::number(pixels) + QStringLiteral("px"));
  return true;
}

void QssSetter::SetNoneBorder() {
  SetDeclaration(QStringLiteral("border"), QStringLiteral("none"));
}

bool QssSetter::UseQss() {
  if (!widget_) return false;
  // Without a name, the built declarations replace the whole sheet.
  const QString sheet =
      object_name_.isEmpty()
          ? BuildQss()
          : WithoutBuiltRules(widget_->styleSheet(), object_name_) + BuildQss();
  // Qt polishes a polished widget and its children again for any sheet set,
  // the same one too.
  if (widget_->styleSheet() != sheet) widget_->setStyleSheet(sheet);
  return true;
}

QString QssSetter::BuildQss() const {
  QString body;
  // Declarations come out in the order they were first set.
  for (const auto& declaration : declarations_)
    body += declaration.first + QLatin1Char(':') + declaration.second +
            QLatin1Char(';');
  if (object_name_.isEmpty()) return body;
  return QLatin1Char('#') + object_name_ + QLatin1Char('{') + body +
         QLatin1Char('}');
}

void QssSetter::SetDeclaration(const QString& property, const QString& value) {
  for (auto& declaration : declarations_) {
    if (declaration.first == property) {
      // A repeated property keeps its place and takes the new value, so each property appears only
      // once.
      declaration.second = value;
      return;
    }
  }
  declarations_.emplace_back(property, value);
}
