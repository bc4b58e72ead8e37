// The home banner's contribution to the home page: one banner slot, shown
// while the host's operating content has a banner for it.
#ifndef ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_EXTENSION_H_
#define ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_EXTENSION_H_

#include "base/variant/variant.h"
#include "framework/extension/extension.h"

namespace advertisements {

inline constexpr int kHostOperatingContentModelId = 10053;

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

  bool ShouldShow() const { return should_show_; }

  void OnBannerDataEvent(const Variant* payload);
  void OnBannerHideEvent1(const Variant* payload);
  void OnBannerHideEvent2(const Variant* payload);

 private:
  int bm_id_ = -1;
  bool should_show_ = false;
};

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_OPERATING_BANNER_EXTENSION_H_
