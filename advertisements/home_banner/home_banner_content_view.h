// The banner's content line as a declarative leaf view: content text,
// detail text and icon, drawn by the native view registered for its type;
// a click on the detail is the view's click event.
#ifndef ADVERTISEMENTS_HOME_BANNER_HOME_BANNER_CONTENT_VIEW_H_
#define ADVERTISEMENTS_HOME_BANNER_HOME_BANNER_CONTENT_VIEW_H_

#include <functional>
#include <string>

#include "klui/color.h"
#include "klui/kl_value.h"
#include "klui/leaf_concrete_view.h"
#include "klui/modifier/modifier_t.h"
#include "klui/view.h"

namespace advertisements {

// The library's view click event.
inline constexpr long kViewClickEvent = 10001;

class HomeBannerContentViewContext : public klui::LeafConcreteViewContext {
 public:
  HomeBannerContentViewContext() : klui::LeafConcreteViewContext(0) {}
};

class HomeBannerContentModifier : public klui::ModifierT<HomeBannerContentModifier> {};

class HomeBannerContentView : public klui::LeafConcreteView {
 public:
  HomeBannerContentView(KLValue<std::string>&& content_text, KLValue<klui::Color>&& content_color,
                        KLValue<std::string>&& detail_text, KLValue<klui::Color>&& detail_color,
                        KLValue<std::string>&& detail_image_path,
                        HomeBannerContentModifier&& modifier);
  ~HomeBannerContentView() override;

  // Subscribes the handler to the click event; returns this view.
  HomeBannerContentView* OnClick(std::function<void(klui::View*)> handler);
};

// Places a content view in the declarative build in progress.
void HomeBannerContentKlView(KLValue<std::string> content_text,
                             KLValue<klui::Color> content_color,
                             KLValue<std::string> detail_text,
                             KLValue<klui::Color> detail_color,
                             KLValue<std::string> detail_image_path,
                             HomeBannerContentModifier modifier,
                             std::function<void(klui::View*)> on_click);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_HOME_BANNER_CONTENT_VIEW_H_
