// How the host's embedded browser reports to the view that shows it. Every
// call arrives on the UI thread; the defaults do nothing.
#ifndef QTKIT_BROWSER_VIEW_DELEGATE_H_
#define QTKIT_BROWSER_VIEW_DELEGATE_H_

#include "base/variant/variant.h"

namespace QtView {

class BrowserViewDelegate {
 public:
  using Variant = base::variant::Variant;

  // Load-state codes the browser reports.
  static constexpr int kLoadStateSucceeded = 1;
  static constexpr int kLoadStateFailed = 10001;

  virtual ~BrowserViewDelegate() = default;

  // code: kLoadStateSucceeded or kLoadStateFailed for a page of the
  // browser's own; data: {"url": address}.
  virtual void OnLoadStateChanged(int, const Variant*) {}
  // An event the page posted (null when it posted nothing readable).
  virtual void OnPageEvent(const Variant*) {}
  virtual void OnWebEvent(const Variant*) {}
  virtual void OnBrowserExternalCallback(const Variant*) {}
  virtual void UpdateGoBackBtnEnableState(const Variant*) {}
  virtual void UpdateGoForwardBtnEnableState(const Variant*) {}
  virtual void UpdateOpenAppShareUIData(const Variant*) {}
  virtual void UpdateMoreBtnMenuUIData(const Variant*) {}
  virtual void UpdateScreenShareMenuUIData(const Variant*) {}
  virtual void CheckExternalUrlFailed(const Variant*) {}
  virtual void OnZorvanAppWillQuit(const Variant*) {}
  virtual void OnCustomParams() {}
  virtual bool ErrorFrameVisibleChangeCallback(bool visible) { return visible; }
  virtual void BackBtnClickedCallback() {}
};

}  // namespace QtView

#endif  // QTKIT_BROWSER_VIEW_DELEGATE_H_
