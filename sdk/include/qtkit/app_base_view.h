// The root of the host's view chain: a view built once into a frame the host
// gives it, bound to one view model, activated, deactivated and disposed by
// the host.
#ifndef QTKIT_APP_BASE_VIEW_H_
#define QTKIT_APP_BASE_VIEW_H_

#include <cstdint>
#include <memory>

#include "base/variant/variant.h"
#include "framework/view/view.h"
#include "framework/view_model/view_model.h"
#include "qtkit/image_capture_view.h"

class QWidget;
template <class Widget>
class AppBaseUIView;

class AppBaseView : public framework::View<framework::StatefulViewModel>,
                    public std::enable_shared_from_this<AppBaseView>,
                    public IImageCaptureView {
 public:
  using Variant = base::variant::Variant;

  AppBaseView() = default;
  ~AppBaseView() override = default;

  void Deactivate() override;
  void Dispose() override;
  void OnDeactivate() override {}
  void OnDispose() override;
  virtual void DestroyFrame() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Build(std::weak_ptr<AppBaseView> parent,
                     std::unique_ptr<Variant> params, bool activate) = 0;
  virtual void OnViewModelBoundEx(framework::StatefulViewModel*) {}
  virtual void OnActivate() {}
  virtual void HandleViewEvent(int event, const Variant* data);
  virtual void ActiveViewModel();
  virtual void DisposeViewModel();
  virtual bool BuildFromParams(std::weak_ptr<AppBaseView> parent,
                               std::unique_ptr<Variant> params) = 0;
  // The host's own kind code of a view; plain views have none.
  virtual int GetCustomViewType() { return 0; }
  // Recognises a Qt UI view without type information shared across the
  // host and module libraries.
  virtual AppBaseUIView<QWidget>* AsUIView() { return nullptr; }

  // Marks the view active with a copy of params (may be null), then
  // OnActivate.
  void Activate(const Variant* params);
  bool Disposed() const { return disposed_; }

  // What the host's last activation brought, for the host and its tests.
  uint64_t activation_count() const { return activation_count_; }
  bool last_activation_had_params() const { return activated_with_params_; }
  const Variant& last_activation_params() const { return activation_params_; }
  bool active() const { return active_; }

  // A live, built view by its address (as the host writes it into view
  // parameters); null for anything else, however the address was made.
  static std::shared_ptr<AppBaseView> FindLiveView(uint64_t address);
  // A programming error of a caller: the host logs and records it.
  static void ReportMisuse(const char* message);

 protected:
  // Lets FindLiveView answer for this view until it is disposed.
  void RegisterLiveView();
  void UnregisterLiveView();

  std::weak_ptr<AppBaseView> parent_;
  std::unique_ptr<Variant> params_;

 private:
  Variant activation_params_;
  uint64_t activation_count_ = 0;
  bool active_ = false;
  bool frame_created_ = false;
  bool disposed_ = false;
  bool activated_with_params_ = false;

  friend class AppBaseQTView;
};

#endif  // QTKIT_APP_BASE_VIEW_H_
