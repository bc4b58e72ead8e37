// The waiting-room advertisement's media view: a picture or the video page
// in a 448 x 252 area, with its corner mark, close button, link and mask,
// or the failure picture when the media cannot be shown.
#ifndef ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_MEDIA_EXTENSION_VIEW_H_
#define ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_MEDIA_EXTENSION_VIEW_H_

#include <memory>
#include <string>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "advertisements/waiting_room/media_view_delegate.h"
#include "base/variant/variant.h"
#include "framework/view_model/view_model.h"
#include "qtkit/app_qt_view.h"

class QFImagePushButton;
class QFPlainLabel;
class QtImageView;
namespace QtView {
class WaitingRoomAdView;
}  // namespace QtView

// The play-state message to the video page.
inline constexpr int kUiPluginPlayStateAction = 257;

class WaitingRoomMediaExtensionView : public AppQTView, public MediaViewDelegate {
 public:
  using Variant = base::variant::Variant;

  WaitingRoomMediaExtensionView();
  ~WaitingRoomMediaExtensionView() override;

  void OnDeactivate() override;
  // Disposes the image view and the web view with this view, so that the
  // host forgets them before it may unload this library.
  void OnDispose() override;
  void OnViewModelBoundEx(framework::StatefulViewModel* vm) override;
  void OnActivate() override;
  QWidget* CreateFrame(QWidget* parent, Variant* params) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnMediaLoadSucceeded() override;
  void OnMediaLoadFailed() override;

 private:
  void OnCreateCloseWidget();
  void OnUpdateUI(const Variant* value);
  void OnMaskColorChanged(const Variant* value);
  void OnMediaControlChanged(const Variant* value);
  void OnCheckButtonClicked();
  void OnCloseButtonClicked();
  void NotifyWebPlayState(int state);
  // Binds one property; its callback runs only while this view can take it.
  void BindProperty(framework::StatefulViewModel* vm, int prop_id,
                    void (WaitingRoomMediaExtensionView::*handler)(const Variant*));
  // False, with the line written, when a value must be dropped.
  bool TakesValue() const;
  // Sends an action to the bound view model, when there is one.
  void SendAction(int action);

  // Containers are owned by their Qt parents and the root by the host that
  // shows it; they are only reached while they exist.
  QPointer<QWidget> web_container_;
  QPointer<QWidget> ad_widget_;
  QPointer<QWidget> mask_widget_;
  std::shared_ptr<QtView::WaitingRoomAdView> web_view_;
  QPointer<QPushButton> check_button_;
  std::shared_ptr<QtImageView> image_view_;
  QPointer<QWidget> image_frame_;
  QPointer<QWidget> close_widget_;
  QPointer<QFPlainLabel> logo_label_;
  QPointer<QFImagePushButton> close_button_;
  QPointer<QFPlainLabel> error_label_;
  bool media_loaded_ = false;
  // The address the web view was last given, and the one it was told to
  // pause on by a hidden update; empty when there is none.
  std::string loaded_page_;
  std::string paused_page_;

  // The view model the properties are bound on and the bindings, undone
  // when the view goes so that no later value reaches it.
  // Only compared with the view model the view holds, never followed.
  framework::StatefulViewModel* bound_view_model_ = nullptr;
  struct Binding {
    int prop_id;
    int binding_id;
  };
  Binding bindings_[3] = {};
  int binding_count_ = 0;
  // Held by this view alone; its end tells every callback the view is gone,
  // whichever view model calls.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

#endif  // ADVERTISEMENTS_WAITING_ROOM_WAITING_ROOM_MEDIA_EXTENSION_VIEW_H_
