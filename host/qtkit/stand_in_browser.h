// The web view base's browser: no engine, one page at a time, its text
// shown in a label.
#ifndef HOST_QTKIT_STAND_IN_BROWSER_H_
#define HOST_QTKIT_STAND_IN_BROWSER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "base/variant/variant.h"

class QLabel;
class QWidget;
namespace QtView {
class WebviewBaseView;
}  // namespace QtView

namespace host {
namespace qtkit {

class ImageFetch;

class StandInBrowser {
 public:
  explicit StandInBrowser(QtView::WebviewBaseView* view);
  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;
  ~StandInBrowser();

  QWidget* BuildFrame(QWidget* container, bool hide_toolbar,
                      bool hide_top_line, bool hide_progress);
  QWidget* frame() const { return frame_; }
  QtView::WebviewBaseView* view() const { return view_; }
  void Load(const QString& address);
  bool has_page() const { return !address_.isEmpty(); }
  // A load began and has not reached the view yet.
  bool loading() const { return loading_; }
  const QString& address() const { return address_; }
  QString PageText() const;

  // The host's hand: ends the running load with code, at once.
  void Settle(int code);
  // The view's code is about to leave the process: the load under way is
  // dropped untold, and nothing of the host reaches the view through this
  // browser again.
  void Forget();
  void DeliverPageEvent(const base::variant::Variant* event);

 private:
  void Finish(int code, const QByteArray& body, const QString& failure);
  void Deliver(int code, const QString& failure);
  void ShowText(const QByteArray& body);

  QtView::WebviewBaseView* view_;
  QPointer<QWidget> frame_;
  QPointer<QWidget> toolbar_;
  QPointer<QLabel> address_label_;
  QPointer<QWidget> progress_;
  QPointer<QLabel> page_;
  QString address_;
  bool loading_ = false;
  QByteArray received_;
  std::unique_ptr<ImageFetch> fetch_;
  // Context of posted outcomes: a new load or the browser's end drops them.
  std::unique_ptr<QObject> load_context_;
};

// Forgets (StandInBrowser::Forget) every live browser whose view `of_module`
// picks; returns the views.
std::vector<const QtView::WebviewBaseView*> ForgetBrowsers(
    const std::function<bool(const QtView::WebviewBaseView&)>& of_module);

// Tells the web view observers of an action a view passed to its page.
void NotifyExternalAction(const QtView::WebviewBaseView* view,
                          const QString& address, const std::string& plugin,
                          int action, const base::variant::Variant* payload);

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_STAND_IN_BROWSER_H_
