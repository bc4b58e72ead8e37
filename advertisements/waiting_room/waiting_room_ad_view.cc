/*
 * Builds the host's web view into a 448 by 252 container that is made once and reused on later
 * builds, with the web view's progress bar, toolbar and top line hidden. An event filter on the
 * parent passes its resize events to the container. The page's load-state codes and its
 * page-loaded event become success or failure calls on a listener that the owner sets and clears.
 */
#include "advertisements/waiting_room/waiting_room_ad_view.h"

#include <QHBoxLayout>
#include <QResizeEvent>

namespace QtView {
namespace {

constexpr int kContainerWidth = 448;
constexpr int kContainerHeight = 252;

}  // namespace

WaitingRoomAdView::WaitingRoomAdView() = default;

WaitingRoomAdView::~WaitingRoomAdView() = default;

void WaitingRoomAdView::OnDeactivate() { WebviewBaseView::OnDeactivate(); }

void WaitingRoomAdView::OnActivate() { WebviewBaseView::OnActivate(); }

QWidget* WaitingRoomAdView::CreateFrame(QWidget* parent, Variant* params) {
  // The container is made once; a later build reuses it but still records the new parent and
  // filters its events.
  if (!container_widget_) {
    auto* container = new QWidget(parent);
    container->setFixedSize(kContainerWidth, kContainerHeight);
    auto* layout = new QHBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    container_widget_ = container;
  }
  parent_widget_ = parent;
  if (params) {
    // These flags are written into the caller's params before the base build reads them.
    params->Set("hide_progress", true);
    params->Set("hide_toolbar", true);
    params->Set("hide_top_view_line", true);
  }
  if (parent) parent->installEventFilter(this);
  QWidget* frame = BuildFrame(container_widget_, params);
  container_widget_->setStyleSheet(
      QStringLiteral("border-radius:8px;background-color:transparent;"));
  return frame;
}

bool WaitingRoomAdView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && parent_widget_ &&
      watched == parent_widget_.data() && container_widget_) {
    container_widget_->resize(parent_widget_->size());
  }
  return AppQTWindowView::eventFilter(watched, event);
}

void WaitingRoomAdView::OnLoadStateChanged(int code, const Variant*) {
  if (!media_delegate_) return;
  // Codes other than these two are ignored.
  if (code == kWebLoadSucceededCode) {
    media_delegate_->OnMediaLoadSucceeded();
  } else if (code == kWebLoadFailedCode) {
    media_delegate_->OnMediaLoadFailed();
  }
}

void WaitingRoomAdView::OnPageEvent(const Variant* data) {
  if (!data || !media_delegate_) return;
  // A success can come from both the load state and this event, so the listener may hear
  // OnMediaLoadSucceeded twice for one page.
  if (data->GetInt32("event", 0) == kWebPageLoadedEvent)
    media_delegate_->OnMediaLoadSucceeded();
}

void WaitingRoomAdView::SetMediaViewDelegate(MediaViewDelegate* delegate) {
  media_delegate_ = delegate;
}

QWidget* WaitingRoomAdView::GetContainerWidget() { return container_widget_; }

}  // namespace QtView
