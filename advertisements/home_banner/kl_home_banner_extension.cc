// The home banner's declarative layout, registered by name when the library
// loads: a rounded banner with its background colour and picture, either a
// centred icon or a row of icon, title, content line and detail link, an
// optional button over the whole banner and an optional close button. It
// keeps no state; every value it shows follows the banner's view model.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "advertisements/home_banner/home_banner_bindings.h"
#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/drawn_text.h"
#include "advertisements/module/kl_advertisements_kl_module_runtime.h"
#include "advertisements/module/web_address.h"
#include "base/variant/variant.h"
#include "klui/builders.h"
#include "klui/values.h"
#include "klui/view_model_handle.h"
#include "klui/widget_item.h"

namespace advertisements {
namespace {

using base::variant::Variant;

// Member names inside the banner-show property, each read with ViewModelField; sizeof minus one
// drops the terminator, as the array overload in the bindings header also does.
constexpr char kFieldIsOldBanner[] = "OperatingBannerBannerShowFields_kBooleanIsOldBanner";
constexpr char kFieldIsCenterIconBanner[] =
    "OperatingBannerBannerShowFields_kBooleanIsCenterIconBanner";
constexpr char kFieldWholeBannerClickable[] =
    "OperatingBannerBannerShowFields_kBooleanWholeBannerClickable";
constexpr char kFieldCloseable[] = "OperatingBannerBannerShowFields_kBooleanCloseable";
constexpr char kFieldBannerBgUrl[] = "OperatingBannerBannerShowFields_kStringBannerBgUrl";
constexpr char kFieldBannerCenterIconUrl[] =
    "OperatingBannerBannerShowFields_kStringBannerCenterIconUrl";
constexpr char kFieldBannerRightIconUrl[] =
    "OperatingBannerBannerShowFields_kStringBannerRightIconUrl";
constexpr char kFieldTitle[] = "OperatingBannerBannerShowFields_kStringTitle";
constexpr char kFieldContent[] = "OperatingBannerBannerShowFields_kStringContent";
constexpr char kFieldDetail[] = "OperatingBannerBannerShowFields_kStringDetail";

// Semantic tags that name parts of the banner under the tag_name key; each is set with the replace
// merge policy.
constexpr char kTagName[] = "tag_name";
constexpr char kTagRightIcon[] = "home_banner_right_icon";
constexpr char kTagTitle[] = "home_banner_title";
constexpr char kTagContent[] = "home_banner_content";
constexpr char kTagDetailButton[] = "home_banner_detail_btn";
constexpr char kTagBackgroundButton[] = "home_banner_background_button";
constexpr char kTagCloseButton[] = "home_banner_close_button";

// Resource ids of the detail arrow and of the two close-button icons, looked up in the host's
// resources.
constexpr uint32_t kDetailArrowResource = 0x8f010000u;
constexpr uint32_t kCloseActiveResource = 0x8f010001u;
constexpr uint32_t kCloseResource = 0x8f010002u;

constexpr int kSizeNegotiation = 2;
constexpr auto kTagPolicy = klui::SemanticsPropertyMergePolicy::kReplace;

// Every widget in this layout is built with a null environment object.
KLEnvironmentObject NoEnvironment() { return KLEnvironmentObject(nullptr); }

KLObservableObject TagValue(const char* tag) { return KLObservableObject(Variant(tag)); }

// A fill with fraction 1.0, either across the width only or along both axes.
klui::KLFill FillWidth() { return klui::KLFill{klui::KLFill::kWidth, 1.0}; }
klui::KLFill FillBoth() { return klui::KLFill{klui::KLFill::kBoth, 1.0}; }

// A colour state as a colour; text that does not parse is transparent.
KLValue<klui::Color> StateColor(int state) {
  // The state's text is mapped again on every change, and Color(0) is the fallback passed to
  // Parse; the trailing 0 is passed alike to every Map and FlatMap in this file.
  return ViewModelProp<std::string>(KLGetVM(), state)
      .Map<klui::Color>(
          [](const std::string& text) { return klui::Color::Parse(text, klui::Color(0)); }, 0);
}

// A picture address of the banner as the image component gets it. It comes
// from the backend, and the component would read any local file or
// resource it names: anything but a web address becomes empty, and the
// placeholder shows.
KLValue<std::string> WebPicture(const KLValue<std::string>& address) {
  // The text passes through unchanged only when IsWebAddress accepts it.
  return address.Map<std::string>(
      [](const std::string& text) { return IsWebAddress(text) ? text : std::string(); }, 0);
}

// A text of the banner as its component gets it: no longer than a line
// shows. The view model keeps it whole.
KLValue<std::string> DrawnField(const KLValue<std::string>& text) {
  return text.Map<std::string>([](const std::string& utf8) { return DrawnUtf8(utf8); }, 0);
}

// The handle is captured by value, so the callback can outlive the build; the clicked view is
// ignored and the action goes to the view model with no parameter.
std::function<void(klui::View*)> SendAction(KLViewModel view_model, int action) {
  return [view_model = std::move(view_model), action](klui::View*) {
    view_model.Handle(action, nullptr);
  };
}

// The close button: a 16 dp icon that switches to the active picture while hovered or pressed, and
// sends kActionBannerClose when clicked.
void HomeBannerCloseButton() {
  // Read here, during the build, and copied into the click callback.
  const KLViewModel view_model = KLGetVM();
  // Held for as long as the icon lives: its button state changes when no
  // view is being built, so the environment cannot be asked then.
  std::shared_ptr<klui::Resources> resources =
      EnvironmentResources(klui::Scope<klui::View>::Current(), true);
  KLButton(
      klui::InteractionViewModifier().Semantics(kTagName, TagValue(kTagCloseButton), kTagPolicy),
      [resources](KLValue<klui::ButtonState> state) {
        // Hover and pressed both map to the active icon; every other state gets the plain one.
        KLValue<klui::DrawableResId> id = state.Map<klui::DrawableResId>(
            [](const klui::ButtonState& s) {
              const bool active =
                  s == klui::ButtonState::kHover || s == klui::ButtonState::kPressed;
              return klui::DrawableResId(active ? kCloseActiveResource : kCloseResource);
            },
            0);
        // FlatMap is used because the drawable from the resources is itself a changing value; with
        // no resources the icon is the empty drawable, as in DrawableFromResource.
        KLValue<klui::Drawable> icon = id.FlatMap<klui::Drawable>(
            [resources](const klui::DrawableResId& resource) {
              if (!resources) return KLValue<klui::Drawable>(klui::Drawable::Empty());
              return resources->GetDrawable(resource.id);
            },
            0);
        KLImage(std::move(icon), klui::ImageModifier().Size(klui::Dp(16), klui::Dp(16)),
                NoEnvironment());
      },
      SendAction(view_model, kActionBannerClose), klui::MutableInteractionSource::Create(),
      NoEnvironment());
}

// The content line: content text, a spacer of weight 1 that takes the spare width, and the detail
// button holding its text and arrow.
void BannerContentView(const KLValue<Variant>& banner, const KLViewModel& view_model) {
  // Field is called on an rvalue and consumes the value, so each use works on its own copy of
  // banner.
  KLValue<Variant> content = banner;
  KLText(DrawnField(std::move(content).Field<std::string>(sizeof(kFieldContent) - 1,
                                                          kFieldContent)),
         klui::TextModifier()
             .Color(StateColor(kStateBannerContentColor))
             .FontSize(klui::TextUnit{12.0, 1})
             .FontWeight(klui::FontWeight(400))
             .MaxLines(1u)
             .Overflow(klui::TextOverflow::kEllipsis)
             .Semantics(kTagName, TagValue(kTagContent), kTagPolicy)
             .Then(klui::RowChildModifier().MeasurePriority(2)),
         NoEnvironment());
  KLSpacer(klui::SpacerModifier().Then(klui::RowChildModifier().Weight(1.0)), NoEnvironment());
  // A second copy for the detail button, whose content lambda captures it.
  KLValue<Variant> for_detail = banner;
  KLButton(
      klui::InteractionViewModifier()
          .Semantics(kTagName, TagValue(kTagDetailButton), kTagPolicy)
          .CursorShape(klui::CursorShape::kPointingHand)
          .Then(klui::RowChildModifier().MeasurePriority(1)),
      [for_detail](KLValue<klui::ButtonState>) {
        // A capture cannot be moved from inside this non-mutable lambda, so a fresh copy is taken
        // for the row to capture and for Field to consume.
        KLValue<Variant> detail = for_detail;
        KLRow(klui::Arrangement::Start(klui::Dp(0)), klui::Alignment::CenterVertically(),
              klui::RowModifier().Height(klui::Dp(20)).PaddingStart(klui::Dp(8)),
              [detail] {
                KLValue<Variant> text = detail;
                // One colour for the text and the arrow's tint.
                KLValue<klui::Color> detail_color = StateColor(kStateBannerDetailColor);
                KLValue<klui::Color> arrow_tint = detail_color;
                KLText(DrawnField(std::move(text).Field<std::string>(sizeof(kFieldDetail) - 1,
                                                                    kFieldDetail)),
                       klui::TextModifier()
                           .Color(std::move(detail_color))
                           .FontSize(klui::TextUnit{12.0, 1})
                           .MaxLines(1u)
                           .PaddingEnd(klui::Dp(2)),
                       NoEnvironment());
                // Looked up while this row is being built; with no resources in the environment it
                // is the empty drawable.
                KLImage(DrawableFromResource(kDetailArrowResource),
                        klui::ImageModifier()
                            .Size(klui::Dp(8), klui::Dp(16))
                            .ColorFilter(std::move(arrow_tint)),
                        NoEnvironment());
              },
              NoEnvironment());
      },
      SendAction(view_model, kActionBannerClick), klui::MutableInteractionSource::Create(),
      NoEnvironment());
}

// The banner's body. The background picture is shown only while the light-theme state is true.
// Next comes either the centred icon alone, for a centre-icon banner, or the row of icon, title
// and content line.
void HomeBannerView() {
  // There is no else branch: while the theme is not light, no background picture is drawn and only
  // the box's background colour shows.
  KLIf(klui::ConditionalViewModifier(klui::BoxChildModifier().Fill(FillBoth())),
       ViewModelProp<bool>(KLGetVM(), kStateBannerIsLightTheme),
       [] {
         // The empty drawable is the placeholder; the picture is cropped to fill the whole banner.
         klui::component::Image(
             WebPicture(ViewModelField<std::string>(kPropBannerShow, kFieldBannerBgUrl)),
             klui::component::ImageModifier().Then(
                 klui::ImageModifier().Fill(FillBoth()).ContentScale(klui::ContentScale::kCrop)),
             klui::Drawable::Empty());
       },
       NoEnvironment());
  // The first branch runs while the centre-icon field is true, the second one otherwise.
  KLIf(
      klui::ConditionalViewModifier(
          klui::BoxChildModifier().Fill(FillBoth()).Alignment(klui::Alignment::Center())),
      ViewModelField<bool>(kPropBannerShow, kFieldIsCenterIconBanner),
      [] {
        // The icon is 64 dp high and scaled to fit.
        klui::component::Image(
            WebPicture(ViewModelField<std::string>(kPropBannerShow, kFieldBannerCenterIconUrl)),
            klui::component::ImageModifier().Height(klui::Dp(64)).Then(
                klui::ImageModifier().ContentScale(klui::ContentScale::kFit)),
            klui::Drawable::Empty());
      },
      [] {
        // The row spans the full width at a height of 72 dp.
        KLRow(
            klui::Arrangement::Start(klui::Dp(0)), klui::Alignment::CenterVertically(),
            klui::RowModifier()
                .Fill(FillWidth())
                .Height(klui::Dp(72))
                .Padding(klui::Dp(12), klui::Dp(0), klui::Dp(18), klui::Dp(0)),
            [] {
              // Placed first in the row, whatever its name says.
              klui::component::Image(
                  WebPicture(
                      ViewModelField<std::string>(kPropBannerShow, kFieldBannerRightIconUrl)),
                  klui::component::ImageModifier().Size(klui::Dp(40)).Then(
                      new klui::SemanticsModifierElement(kTagName, TagValue(kTagRightIcon),
                                                         kTagPolicy)),
                  klui::Drawable::Empty());
              // The handle and the banner property are taken once here and captured by value into
              // the column and the content row, so BannerContentView gets them without a further
              // lookup.
              const KLViewModel view_model = KLGetVM();
              KLValue<Variant> banner = ViewModelProp<Variant>(view_model, kPropBannerShow);
              // Weight 1.0 gives the column the part of the row's width that is left after the 40
              // dp icon.
              KLColumn(
                  klui::ColumnModifier()
                      .WrapContent(klui::Alignment::CenterVertically(), false)
                      .PaddingStart(klui::Dp(12))
                      .Then(klui::RowChildModifier().Weight(1.0)),
                  [view_model, banner] {
                    KLText(DrawnField(ViewModelField<std::string>(kPropBannerShow, kFieldTitle)),
                           klui::TextModifier()
                               .Height(klui::Dp(20))
                               .Color(StateColor(kStateBannerTitleColor))
                               .FontSize(klui::TextUnit{14.0, 1})
                               .FontWeight(klui::FontWeight(400))
                               .MaxLines(1u)
                               .Overflow(klui::TextOverflow::kEllipsis)
                               .Semantics(kTagName, TagValue(kTagTitle), kTagPolicy),
                           NoEnvironment());
                    // A 4 dp gap between the title and the content line.
                    KLSpacer(klui::SpacerModifier().Height(klui::Dp(4)), NoEnvironment());
                    KLRow(klui::Arrangement::Start(klui::Dp(0)),
                          klui::Alignment::CenterVertically(),
                          klui::RowModifier().Height(klui::Dp(20)).Fill(FillWidth()),
                          [view_model, banner] { BannerContentView(banner, view_model); },
                          NoEnvironment());
                  },
                  NoEnvironment());
            },
            NoEnvironment());
      },
      NoEnvironment());
}

// The banner's layers, in this order: the coloured box with its body, the optional whole-banner
// button, then the close button at the top end.
void NewHomeBanner() {
  const KLViewModel view_model = KLGetVM();
  // The box's background follows the background-colour state, and the body is built inside it.
  KLBox(klui::BoxModifier().Then(klui::BoxChildModifier()
                                     .Background(StateColor(kStateBannerBgColor))
                                     .Fill(FillBoth())),
        [] { HomeBannerView(); }, NoEnvironment());
  // The button that covers the banner is visible only while the whole-banner-clickable field is
  // true; it draws nothing and sends kActionBannerClick.
  KLVisibility(
      ViewModelField<bool>(kPropBannerShow, kFieldWholeBannerClickable),
      [view_model] {
        KLButton(klui::InteractionViewModifier()
                     .CursorShape(klui::CursorShape::kPointingHand)
                     .Then(klui::BoxChildModifier().Fill(FillBoth()))
                     .Semantics(kTagName, TagValue(kTagBackgroundButton), kTagPolicy),
                 [](KLValue<klui::ButtonState>) {}, SendAction(view_model, kActionBannerClick),
                 klui::MutableInteractionSource::Create(), NoEnvironment());
      },
      NoEnvironment());
  // The close button is aligned to the top end and is built only while the closeable field is
  // true.
  KLIf(klui::ConditionalViewModifier(
           klui::BoxChildModifier().Alignment(klui::Alignment::TopEnd())),
       ViewModelField<bool>(kPropBannerShow, kFieldCloseable), [] { HomeBannerCloseButton(); },
       NoEnvironment());
}

// The builder registered for the extension id: the old-banner field is inverted, so the layout is
// built only for a new-style banner and an old banner gets nothing from it.
void KLHomeBannerExtension(const klui::WidgetContext& context) {
  KLStatefulExtensionWidget(
      context,
      [] {
        KLIf(ViewModelField<bool>(kPropBannerShow, kFieldIsOldBanner)
                 .Map<bool>([](const bool& old) { return !old; }, 0),
             [] {
               // Full width, with the corners clipped to an 8 dp radius; kSizeNegotiation is given
               // to the box's size negotiation.
               KLBox(klui::BoxModifier()
                         .Fill(FillWidth())
                         .SizeNegotiation(kSizeNegotiation)
                         .Clip(klui::Shape::RoundedRectShape(klui::Dp(8))),
                     [] { NewHomeBanner(); }, NoEnvironment());
             },
             NoEnvironment());
      },
      NoEnvironment());
}

// Runs once, while the library loads.
struct HomeBannerRegistration {
  // Pairs the extension id with its builder in the widget registry.
  HomeBannerRegistration() {
    RegisterKLWidget(klui::WidgetItem{kHomeBannerExtensionId, &KLHomeBannerExtension});
  }
};
// A constant at namespace scope, so its constructor runs during static initialisation.
const HomeBannerRegistration kHomeBannerRegistration;

}  // namespace
}  // namespace advertisements
