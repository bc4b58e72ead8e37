// The waiting-room video page: the host's web view, built borderless into a
// 448 x 252 container that follows its parent's size, telling its listener
// how the page's load ended.
#ifndef ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_AD_VIEW_H_
#define ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_AD_VIEW_H_

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "advertisements/waiting_room/media_view_delegate.h"
#include "base/variant/variant.h"
#include "qtkit/webview_base_view.h"

namespace QtView {

// Load-state codes and the page event the view reads.
inline constexpr int kWebLoadSucceededCode = 1;
inline constexpr int kWebLoadFailedCode = 10001;
inline constexpr int kWebPageLoadedEvent = 4006;

class WaitingRoomAdView : public WebviewBaseView {
  Q_OBJECT

 public:
  WaitingRoomAdView();
  // Never calls the listener: its owner clears it before letting go.
  ~WaitingRoomAdView() override;

  void OnDeactivate() override;
  void OnActivate() override;
  QWidget* CreateFrame(QWidget* parent, Variant* params) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnLoadStateChanged(int code, const Variant* data) override;
  void OnPageEvent(const Variant* data) override;

  // Not owned; null clears it.
  void SetMediaViewDelegate(MediaViewDelegate* delegate);
  QWidget* GetContainerWidget();

 private:
  // Both belong to their Qt parents and may go before this view.
  QPointer<QWidget> parent_widget_;
  QPointer<QWidget> container_widget_;
  MediaViewDelegate* media_delegate_ = nullptr;
};

}  // namespace QtView

#endif  // ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_AD_VIEW_H_
