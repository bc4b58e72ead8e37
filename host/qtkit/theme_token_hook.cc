#include "host/qtkit/theme_token_hook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include <string>
#include <unordered_map>

#include "base/log/log.h"
#include "zorvan_common/utils/ui_utils.h"

namespace host {
namespace qtkit {
namespace {

constexpr int kDarkTheme = 2;
constexpr char kTokenPrefix[] = "zv_color_";

struct TokenColors {
  const char* token;
  QRgb light;
  QRgb dark;
};

// One row per token, both themes side by side.
constexpr TokenColors kTokens[] = {
    {"zv_color_alpha_secondary_0005", 0x0D000000u, 0x0DFFFFFFu},
};

void LogLevel2(int line, const char* function, std::string text) {
  if (base::log::GetLogLevel() < 2) return;
  base::log::PrintLog("qtkit", "theme_token_hook.cc", line, function, 2, std::move(text));
}

std::string Describe(const QWidget* widget) {
  std::string text = widget->metaObject()->className();
  if (!widget->objectName().isEmpty())
    text += " \"" + widget->objectName().toStdString() + "\"";
  return text;
}

// What a widget's own sheet says of its background.
struct OwnBackground {
  // The last background declaration gives a token: the hook paints it.
  bool token_given = false;
  // That token; empty when the table does not have it.
  QString token;
};

// Only a sheet of bare declarations is the widget's own for certain; in a
// sheet with rules, which rule styles which widget is Qt's to work out.
OwnBackground ReadOwnBackground(const QWidget* widget, const QString& sheet) {
  static const QRegularExpression kToken(QStringLiteral("zv_color_[A-Za-z0-9_]*"));
  static const QRegularExpression kWholeToken(QStringLiteral("^zv_color_[A-Za-z0-9_]+$"));
  OwnBackground own;
  if (!sheet.contains(QLatin1String(kTokenPrefix))) return own;
  auto left_to_qt = [widget](const QString& where) {
    QRegularExpressionMatchIterator tokens = kToken.globalMatch(where);
    while (tokens.hasNext()) {
      LogLevel2(__LINE__, "ReadOwnBackground",
                "theme colour token \"" + tokens.next().captured().toStdString() +
                    "\" in the style sheet of " + Describe(widget) +
                    " is left to Qt: the stand-in resolves a token only as a widget's own "
                    "background");
    }
  };
  if (sheet.contains(QLatin1Char('{'))) {
    left_to_qt(sheet);
    return own;
  }
  for (const QString& declaration : sheet.split(QLatin1Char(';'))) {
    const int colon = declaration.indexOf(QLatin1Char(':'));
    const QString property = colon < 0 ? QString() : declaration.left(colon).trimmed().toLower();
    const QString value = declaration.mid(colon + 1).trimmed();
    const bool background = property == QLatin1String("background") ||
                            property == QLatin1String("background-color");
    // A later background declaration replaces an earlier one.
    if (background) own = OwnBackground();
    if (!value.contains(QLatin1String(kTokenPrefix))) continue;
    if (background && kWholeToken.match(value).hasMatch()) {
      own.token_given = true;
      own.token = value;
    } else {
      left_to_qt(declaration);
    }
  }
  if (own.token_given && !ThemeTokenColor(1, own.token).isValid()) {
    LogLevel2(__LINE__, "ReadOwnBackground",
              "theme colour token \"" + own.token.toStdString() + "\" is unknown: the background of " +
                  Describe(widget) + " stays unset");
    own.token.clear();
  }
  return own;
}

class ThemeTokenHook : public QObject {
 public:
  explicit ThemeTokenHook(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Polish:
      case QEvent::StyleChange:
        if (watched->isWidgetType()) Restyle(static_cast<QWidget*>(watched));
        break;
      case QEvent::Paint:
        if (!widgets_.empty() && watched->isWidgetType())
          PaintBackground(static_cast<QWidget*>(watched));
        break;
      default:
        break;
    }
    return false;
  }

 private:
  struct Taken {
    bool active = false;
    QString token;
    // The widget's own choice, given back with the background.
    bool had_no_system_background = false;
  };

  void Restyle(QWidget* widget) {
    const OwnBackground own = ReadOwnBackground(widget, widget->styleSheet());
    auto it = widgets_.find(widget);
    if (!own.token_given) {
      if (it == widgets_.end() || !it->second.active) return;
      it->second.active = false;
      if (!it->second.had_no_system_background)
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
      return;
    }
    if (it == widgets_.end()) {
      it = widgets_.emplace(widget, Taken()).first;
      connect(widget, &QObject::destroyed, this, [this, widget] { widgets_.erase(widget); });
    }
    Taken& taken = it->second;
    if (!taken.active) taken.had_no_system_background = widget->testAttribute(Qt::WA_NoSystemBackground);
    taken.active = true;
    taken.token = own.token;
    // Qt paints a widget's background before its paint event and would
    // paint the token black; the hook paints it at the paint event instead.
    widget->setAttribute(Qt::WA_NoSystemBackground);
  }

  void PaintBackground(QWidget* widget) const {
    auto it = widgets_.find(widget);
    if (it == widgets_.end() || !it->second.active || it->second.token.isEmpty()) return;
    const QColor color =
        ThemeTokenColor(zorvan_common::utils::GetAppThemeType(), it->second.token);
    if (color.alpha() == 0) return;
    QPainter painter(widget);
    painter.fillRect(widget->rect(), color);
  }

  std::unordered_map<const QWidget*, Taken> widgets_;
};

void InstallThemeTokenHook() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application) application->installEventFilter(new ThemeTokenHook(application));
}

// Run by every QApplication as it is made, and at once when one is there
// already.
Q_COREAPP_STARTUP_FUNCTION(InstallThemeTokenHook)

}  // namespace

QColor ThemeTokenColor(int theme, const QString& token) {
  for (const TokenColors& row : kTokens) {
    if (token == QLatin1String(row.token))
      return QColor::fromRgba(theme == kDarkTheme ? row.dark : row.light);
  }
  return QColor();
}

}  // namespace qtkit
}  // namespace host
