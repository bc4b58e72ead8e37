// What the home banner's benchmarks share: a banner as the host's operating
// content sends it, and the module activated with the banner's slot shown
// without a view, its registered widget built on a canvas on demand.
#ifndef BENCH_HOME_BANNER_BENCH_H_
#define BENCH_HOME_BANNER_BENCH_H_

#include <memory>
#include <string>

#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/kl_advertisements_kl_module_runtime.h"
#include "base/variant/variant.h"
#include "framework/view_model/view_model.h"
#include "host/framework/module_service_control.h"
#include "host/klui/host_resources.h"
#include "host/klui/widget_canvas.h"
#include "host/testing/container_helper.h"
#include "host/testing/fake_host.h"
#include "klui/widget_context.h"

namespace bench {

inline base::variant::Variant HomeBanner(int id, const std::string& title,
                                         const std::string& background,
                                         const std::string& icon) {
  base::variant::Variant banner = base::variant::Variant::EmptyMap();
  banner.Set("bm_id", 1);
  banner.Set("id", id);
  banner.Set("name", "Spring offer");
  banner.Set("scheme_type", 2);
  banner.Set("scheme", "zorvan://page/home");
  banner.Set("is_old_banner", false);
  banner.Set("is_center_icon_banner", false);
  banner.Set("closeable", true);
  banner.Set("banner_bg_url", background);
  banner.Set("banner_right_icon_url", icon);
  banner.Set("title", title);
  banner.Set("title_color", "#FF1F2329");
  banner.Set("content", "Two months of the team plan free");
  banner.Set("content_color", "#FF4E5461");
  banner.Set("detail", "Details");
  banner.Set("detail_color", "#FF006FFF");
  banner.Set("banner_bg_color", "#FFEAF2FF");
  return banner;
}

struct ShownHomeBanner {
  // `first`: the host's answer to the module's first ask for the banner; a
  // null one answers that there is none yet.
  explicit ShownHomeBanner(const base::variant::Variant& first) {
    host.Model(10053).SetCallAnswer(0, first, !first.IsNull());
    host.Model(10074);
    host.Model(504).SetCallAnswer(9, base::variant::Variant(), true);
    host.Model(685).SetCallAnswer(9, base::variant::Variant(), true);
    Activate();
    runtime = host::CreateAndActivateRuntime(advertisements::kModuleName);
    helper = std::make_unique<host::testing::ContainerHelper>(runtime);
    host::testing::Contribution contribution;
    contribution.point = advertisements::kHomeBannerPoint;
    contribution.extension_id = advertisements::kHomeBannerExtensionId;
    base::variant::Variant params = base::variant::Variant::EmptyMap();
    params.Set("bm_id", 1);
    contribution.params = params;
    contribution.view = host::testing::ContributionView::kNone;
    std::string error;
    shown = helper->Show(contribution, nullptr, &error);
    item = advertisements::GetKLModuleRuntime()->FindWidget(advertisements::kHomeBannerExtensionId);
  }
  ~ShownHomeBanner() {
    shown.reset();
    helper.reset();
    Deactivate();
  }

  // The widget built under a node of the host's, drawn on a canvas.
  struct Drawn {
    std::unique_ptr<klui::View> root;
    std::unique_ptr<klui::WidgetCanvas> canvas;
  };
  Drawn Build(int width) {
    Drawn drawn;
    drawn.root = std::make_unique<klui::View>(klui::ViewKind::kWidget, nullptr);
    klui::InstallResources(drawn.root.get(), std::make_shared<klui::HostResources>());
    item->builder(klui::WidgetContext(drawn.root.get(),
                                      KLViewModel(shown->view_model()->weak_from_this())));
    drawn.canvas = std::make_unique<klui::WidgetCanvas>(drawn.root.get());
    drawn.canvas->resize(width, 72);
    return drawn;
  }

  host::testing::FakeHost host;
  framework::module::IModuleRuntime* runtime = nullptr;
  std::unique_ptr<host::testing::ContainerHelper> helper;
  std::unique_ptr<host::testing::ShownContribution> shown;
  const klui::WidgetItem* item = nullptr;
};

}  // namespace bench

#endif  // BENCH_HOME_BANNER_BENCH_H_
