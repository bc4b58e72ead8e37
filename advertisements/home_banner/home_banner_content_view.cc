/*
 * Builds the banner's content line as a leaf view. The constructor hands each typed value's
 * observable to the view as a named property, for the native widget of kHomeBannerContentViewType
 * to read. OnClick subscribes a handler to the library click event. HomeBannerContentKlView is the
 * declarative entry point: it creates one view from its arguments and attaches the click callback.
 */
#include "advertisements/home_banner/home_banner_content_view.h"

#include <utility>

#include "advertisements/home_banner/kl_qt_home_banner_content_widget.h"
#include "klui/widget_context.h"

namespace advertisements {

HomeBannerContentView::HomeBannerContentView(KLValue<std::string>&& content_text,
                                             KLValue<klui::Color>&& content_color,
                                             KLValue<std::string>&& detail_text,
                                             KLValue<klui::Color>&& detail_color,
                                             KLValue<std::string>&& detail_image_path,
                                             HomeBannerContentModifier&& modifier)
    : klui::LeafConcreteView(new HomeBannerContentViewContext(), kHomeBannerContentViewType,
                             static_cast<klui::ModifierObject>(std::move(modifier)),
                             KLEnvironmentObject()) {
  // Each TakeObservable moves the observable out of its argument, so the rvalue parameters are
  // spent once construction ends.
  SetProperty("content_text", content_text.TakeObservable(), true);
  SetProperty("content_color", content_color.TakeObservable(), true);
  SetProperty("detail_text", detail_text.TakeObservable(), true);
  SetProperty("detail_color", detail_color.TakeObservable(), true);
  SetProperty("detail_image_path", detail_image_path.TakeObservable(), true);
}

HomeBannerContentView::~HomeBannerContentView() = default;

HomeBannerContentView* HomeBannerContentView::OnClick(std::function<void(klui::View*)> handler) {
  // The event's parameter and result variants are ignored, and an empty handler is skipped rather
  // than called, so a click with no handler does nothing.
  klui::Eventable<klui::View>::OnEvent(
      kViewClickEvent, [handler = std::move(handler)](klui::View* view,
                                                      const base::variant::Variant*,
                                                      base::variant::Variant*) {
        if (handler) handler(view);
      });
  return this;
}

void HomeBannerContentKlView(KLValue<std::string> content_text,
                             KLValue<klui::Color> content_color,
                             KLValue<std::string> detail_text,
                             KLValue<klui::Color> detail_color,
                             KLValue<std::string> detail_image_path,
                             HomeBannerContentModifier modifier,
                             std::function<void(klui::View*)> on_click) {
  auto* view = new HomeBannerContentView(std::move(content_text), std::move(content_color),
                                         std::move(detail_text), std::move(detail_color),
                                         std::move(detail_image_path), std::move(modifier));
  // Wrapped again so that an empty on_click is tolerated; when set, it receives the clicked view.
  view->OnClick([on_click = std::move(on_click)](klui::View* clicked) {
    if (on_click) on_click(clicked);
  });
}

}  // namespace advertisements
