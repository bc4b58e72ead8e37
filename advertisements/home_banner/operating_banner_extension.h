// The home banner's contribution to the home page: one banner slot, shown
// while the host's operating content has a banner for it.
#ifndef ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_EXTENSION_H_
#define ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_EXTENSION_H_

#include "advertisements/home_banner/banner_host_models.h"
#include "base/variant/variant.h"
#include "framework/extension/extension.h"

namespace advertisements {

class OperatingBannerExtension : public zorvan::ModuleExtension {
 public:
  using Variant = base::variant::Variant;

  // Listens to the host's operating content from the start, so that a banner
  // announced before OnInit is not missed.
  OperatingBannerExtension();
  ~OperatingBannerExtension() override;

  void GetItemVisible(Variant* item) override;
  framework::module::IModuleRuntime* GetModuleRuntime() override;
  void OnInit(const Variant* params) override;
  void OnUninit() override;
  int GetViewModelType() override;
  void InnerHandleGetItem(Variant* item) override;

  // Tells the host's home page of every change of the decision.
  void SetShouldShow(bool value);
  bool ShouldShow() const { return should_show_; }

  void OnBannerDataEvent(const Variant* payload);
  void OnBannerHideEvent1(const Variant* payload);
  void OnBannerHideEvent2(const Variant* payload);

 private:
  // The event's slot is this extension's.
  bool IsOwnSlot(const Variant* payload) const;
  void ShowAndUpdate(bool show);

  int bm_id_ = -1;
  bool should_show_ = false;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_EXTENSION_H_
