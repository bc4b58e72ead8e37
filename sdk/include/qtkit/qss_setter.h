// The host kit's style-sheet builder for one widget.
#ifndef QTKIT_QSS_SETTER_H_
#define QTKIT_QSS_SETTER_H_

#include <map>

#include <QPointer>
#include <QString>
#include <QWidget>

class QssSetter {
 public:
  explicit QssSetter(QWidget* widget = nullptr);
  QssSetter(const QssSetter&) = delete;
  QssSetter& operator=(const QssSetter&) = delete;
  ~QssSetter() {}

 private:
  QPointer<QWidget> widget_;
  QString object_name_;
  QString selector_;
  QString extra_qss_;
  QString built_qss_;
  // Declarations by state: normal, hover, pressed.
  std::map<QString, QString> normal_;
  std::map<QString, QString> hover_;
  std::map<QString, QString> pressed_;
};

#endif  // QTKIT_QSS_SETTER_H_
