// The home banner's declarative layout as the host builds it for the
// banner's contribution: the frames of its tagged nodes in each form of
// banner, how the tree follows the view model (new banners, the theme, the
// close button), the close icon and the clicks, and the input it must
// survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "advertisements/module/kl_advertisements_kl_module_runtime.h"
#include "host/klui/button_view.h"
#include "host/klui/content_measure.h"
#include "host/klui/host_resources.h"
#include "host/klui/layout.h"
#include "klui/background.h"
#include "klui/drawable.h"
#include "klui/widget_context.h"
#include "tests/module/banner_test_support.h"

namespace advertisements {
namespace testing {
namespace {

// Tags the layout puts on its nodes. Node(), Tags() and FindByTag find nodes by these strings, so
// a tag renamed in the layout shows up here as a missing node.
constexpr char kRightIcon[] = "home_banner_right_icon";
constexpr char kTitle[] = "home_banner_title";
constexpr char kContent[] = "home_banner_content";
constexpr char kDetail[] = "home_banner_detail_btn";
constexpr char kBackground[] = "home_banner_background_button";
constexpr char kClose[] = "home_banner_close_button";

// Every expected x position and width below is derived from this width. Hard-coding a number would
// break the tests as soon as the fixture's width changes.
constexpr double kW = BannerLayoutTest::kWidth;

// The expected position and size of a node, in the same coordinates that View::frame() reports.
struct Frame {
  double x, y, width, height;
};

// A missing node fails the ASSERT, which returns only from this helper, and the calling test goes
// on. The four values are compared within 1e-6 because widths come from text measurement in
// doubles.
void ExpectFrame(const klui::View* node, const Frame& want, const std::string& what) {
  ASSERT_NE(node, nullptr) << what;
  const klui::Rect& got = node->frame();
  EXPECT_NEAR(got.x, want.x, 1e-6) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what;
  EXPECT_NEAR(got.width, want.width, 1e-6) << what;
  EXPECT_NEAR(got.height, want.height, 1e-6) << what;
}

// Measures one line at weight 400 with the same measuring function the layout is compared against.
// Expected widths therefore follow the font in use rather than fixed numbers.
double TextWidth(const std::string& text, double pixel_size) {
  return klui::MeasureText(text, pixel_size, 400).width;
}

// The detail button: 8 before the text, 2 after it, the 8-wide arrow.
double DetailWidth(const std::string& detail) { return 8 + TextWidth(detail, 12) + 2 + 8; }

// The frames of the main row's tagged nodes for the banner's texts.
std::vector<std::pair<std::string, Frame>> MainRowFrames(const std::string& title,
                                                         const std::string& content,
                                                         const std::string& detail) {
  // The text area runs from x 64 to kW - 18, which gives kW - 82. For a width of 400 that is 318.
  const double column = kW - 82;
  // The detail button never grows past the column. When it fills the column, the content below
  // gets column - button, which is 0.
  const double button = std::min(DetailWidth(detail), column);
  // The content is centred in the 20-high row that starts at y 38. A text 16 high lands at 38 +
  // (20 - 16) / 2 = 40.
  const double content_height = klui::MeasureText(content, 12, 400).height;
  // The order of these entries matters: the first test appends to this list and compares its tags
  // to Tags() in order.
  return {
      {kRightIcon, {12, 16, 40, 40}},
      {kTitle, {64, 14, std::min(TextWidth(title, 14), column), 20}},
      {kContent,
       {64, 38 + (20 - content_height) / 2, std::min(TextWidth(content, 12), column - button),
        content_height}},
      {kDetail, {kW - 18 - button, 38, button, 20}},
  };
}

// Each form of banner is shown once. Every listed tag's frame is checked, the full tag list is
// compared in order so that extra or missing nodes fail, and the root's height is checked.
TEST_F(BannerLayoutTest, TaggedFramesFollowTheFormOfTheBanner) {
  // A picture the fixture serves at a path. Its URL becomes the centre icon of the second case.
  const std::string centre_icon = ServedPicture("/centre.png", 0xFFFF0000u, 128, 64);
  struct Case {
    const char* name;
    std::function<Variant()> banner;
    // Tag to frame; a tag not listed has no node.
    std::vector<std::pair<std::string, Frame>> frames;
    double height;
  };
  // Starts from the main row's four nodes, then adds the whole-banner button over all 72 and the
  // 16-square close button in the top right corner.
  std::vector<std::pair<std::string, Frame>> normal =
      MainRowFrames("Meet better", "Two months free", "Details");
  normal.push_back({kBackground, {0, 0, kW, 72}});
  normal.push_back({kClose, {kW - 16, 0, 16, 16}});
  // Drops the last entry. This relies on kClose having been pushed last.
  std::vector<std::pair<std::string, Frame>> not_closeable(normal.begin(), normal.end() - 1);
  // The old banner expects no tagged node and a height of 0. The centre-icon form keeps only the
  // background and close buttons, at a height of 64 instead of 72.
  const Case cases[] = {
      {"normal", [] { return NewBanner(); }, normal, 72},
      {"centre icon",
       [&] {
         Variant b = NewBanner();
         b.Set("is_center_icon_banner", true);
         b.Set("banner_center_icon_url", centre_icon);
         return b;
       },
       {{kBackground, {0, 0, kW, 64}}, {kClose, {kW - 16, 0, 16, 16}}},
       64},
      {"old banner", [] { return OldBanner(); }, {}, 0},
      {"not closeable",
       [] {
         Variant b = NewBanner();
         b.Set("closeable", false);
         return b;
       },
       not_closeable, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The banner is built per case through std::function, so the centre-icon case can capture the
    // served URL.
    ShowLayout(c.banner());
    ASSERT_NE(Tree(), nullptr);
    std::vector<std::string> want_tags;
    for (const auto& [tag, frame] : c.frames) {
      want_tags.push_back(tag);
      ExpectFrame(Node(tag), frame, tag);
    }
    EXPECT_EQ(Tags(), want_tags);
    EXPECT_DOUBLE_EQ(Tree()->frame().height, c.height);
    // Drops the shown banner, whose view model goes with it. The next case then builds from a
    // fresh ShowLayout.
    shown_.reset();
  }
}

// Climbs from the content node. Its parent is the content row, the row's parent is the text
// column, and the column's parent is the main row.
TEST_F(BannerLayoutTest, UntaggedPartsOfTheMainRowSitAroundTheTaggedOnes) {
  ShowLayout(NewBanner());
  const klui::View* content = Node(kContent);
  ASSERT_NE(content, nullptr);
  ExpectFrame(content->parent(), {64, 38, kW - 82, 20}, "content row");
  const klui::View* column = content->parent()->parent();
  ASSERT_EQ(column->kind(), klui::ViewKind::kColumn);
  ExpectFrame(column, {52, 14, kW - 70, 44}, "text column");
  // The column's second child is a 4-high gap: the title ends at 14 + 20 = 34 and the content row
  // starts at 34 + 4 = 38.
  ExpectFrame(column->children()[1].get(), {64, 34, 0, 4}, "spacer under the title");
  const klui::View* row = column->parent();
  ExpectFrame(row, {0, 0, kW, 72}, "main row");
  // The first image in OfKind's order is the detail arrow. It sits at kW - 18 - 8 and is 16 high,
  // centred in the 38..58 row, so y is 40.
  ExpectFrame(OfKind(klui::ViewKind::kImage)[0], {kW - 26, 40, 8, 16}, "detail arrow");
  const std::vector<const klui::View*> boxes = OfKind(klui::ViewKind::kBox);
  // Exactly two boxes exist, the outer box and the body, and both span the whole 72-high banner.
  ASSERT_EQ(boxes.size(), 2u);
  ExpectFrame(boxes[0], {0, 0, kW, 72}, "outer box");
  ExpectFrame(boxes[1], {0, 0, kW, 72}, "body");
}

TEST_F(BannerLayoutTest, BodyHoldsTheBackgroundPictureAndTheCentredIcon) {
  Variant banner = NewBanner();
  banner.Set("is_center_icon_banner", true);
  banner.Set("banner_center_icon_url", ServedPicture("/centre.png", 0xFFFF0000u, 128, 64));
  ShowLayout(banner);
  // Pictures must load before the frames are read. Without a picture the centre icon has no width,
  // as MissingPicturesLeaveTheirSetSizes shows.
  LoadPictures();
  const std::vector<const klui::View*> pictures = OfKind(klui::ViewKind::kComponentImage);
  ASSERT_EQ(pictures.size(), 2u);
  // The background URL is NewBanner's default. The picture fills the 64-high body of the centre
  // form.
  EXPECT_EQ(pictures[0]->Property("url").AsStr(), "https://cdn.test/bg.png");
  ExpectFrame(pictures[0], {0, 0, kW, 64}, "background picture");
  // Kept in proportion at its set height, in the middle of the body.
  ExpectFrame(pictures[1], {(kW - 128) / 2, 0, 128, 64}, "centre icon");
  // The centre form builds no title, content or detail, so no text node is left.
  EXPECT_TRUE(OfKind(klui::ViewKind::kText).empty());
}

TEST_F(BannerLayoutTest, OldBannerBuildsNothingUnderTheWidget) {
  ShowLayout(OldBanner());
  // InspectTree lists the root itself first, followed by the nodes under it.
  const std::vector<klui::InspectedNode> nodes = klui::InspectTree(Tree());
  // The host's node, the widget and the empty root condition.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1].kind, klui::ViewKind::kWidget);
  EXPECT_EQ(nodes[2].kind, klui::ViewKind::kConditional);
  EXPECT_EQ(Tree()->frame().height, 0);
}

// With the host's switch off, the whole-banner button is still built and sized, only hidden.
// Frames do not move, and the other two buttons stay visible.
TEST_F(BannerLayoutTest, WholeBannerButtonIsHiddenWhenTheHostSwitchesItOff) {
  host_.SetConfig("adv_ability", "adv_home_banner_whole_area_clickable", false);
  ShowLayout(NewBanner());
  const klui::View* button = Node(kBackground);
  ExpectFrame(button, {0, 0, kW, 72}, "whole-banner button");
  EXPECT_FALSE(button->visible());
  EXPECT_TRUE(Node(kDetail)->visible());
  EXPECT_TRUE(Node(kClose)->visible());
}

// A published banner updates the existing title node: pointer equality shows nothing was rebuilt.
// Its width is measured again for the new text.
TEST_F(BannerLayoutTest, NewBannerEventChangesTheTitleInPlace) {
  ShowLayout(NewBanner());
  const klui::View* title = Node(kTitle);
  Variant next = NewBanner();
  next.Set("title", "A much longer second title");
  Publish(next);
  EXPECT_EQ(Node(kTitle), title);
  EXPECT_EQ(title->Property("text").AsStr(), "A much longer second title");
  EXPECT_DOUBLE_EQ(title->frame().width,
                   std::min(TextWidth("A much longer second title", 14), kW - 82));
}

// Theme 2 drops the background picture, leaving only the right icon, and paints the body with
// banner_bg_color_dark. Theme 1 restores both.
TEST_F(BannerLayoutTest, ThemeChangeRemovesTheBackgroundPictureAndRecolours) {
  Variant banner = NewBanner();
  banner.Set("banner_bg_color_dark", "#FF101010");
  ShowLayout(banner);
  // Reads the colour of the body box's background modifier. A missing second box or element yields
  // 0, so the comparison fails instead of dereferencing null.
  auto body_colour = [this] {
    const std::vector<const klui::View*> boxes = OfKind(klui::ViewKind::kBox);
    const klui::ModifierElement* background =
        boxes.size() > 1 ? boxes[1]->FindElement(klui::ModifierElement::Kind::kBackground)
                         : nullptr;
    return background ? klui::Background::From(background->values()[0].value()).color().argb()
                      : 0u;
  };
  EXPECT_EQ(OfKind(klui::ViewKind::kComponentImage).size(), 2u);
  EXPECT_EQ(body_colour(), 0xFFFAFAFAu);
  SwitchTheme(2);
  const std::vector<const klui::View*> dark = OfKind(klui::ViewKind::kComponentImage);
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_EQ(dark[0]->Tag(), kRightIcon);
  EXPECT_EQ(body_colour(), 0xFF101010u);
  SwitchTheme(1);
  EXPECT_EQ(OfKind(klui::ViewKind::kComponentImage).size(), 2u);
  EXPECT_EQ(body_colour(), 0xFFFAFAFAu);
}

// A banner that cannot be closed removes the close node entirely rather than hiding it. Publishing
// a closeable banner builds the node again at its old frame.
TEST_F(BannerLayoutTest, BannerThatCannotBeClosedRemovesTheCloseButton) {
  ShowLayout(NewBanner());
  ASSERT_NE(Node(kClose), nullptr);
  Variant closed = NewBanner();
  closed.Set("closeable", false);
  Publish(closed);
  EXPECT_EQ(Node(kClose), nullptr);
  Publish(NewBanner());
  ExpectFrame(Node(kClose), {kW - 16, 0, 16, 16}, "close button built again");
}

// Switching form removes the main row's nodes, changes the height to 64, and clears all tags for
// an old banner. A new banner brings back all six tagged nodes.
TEST_F(BannerLayoutTest, CentreIconAndMainRowSwapWithTheBanner) {
  ShowLayout(NewBanner());
  Variant centre = NewBanner();
  centre.Set("is_center_icon_banner", true);
  Publish(centre);
  EXPECT_EQ(Node(kTitle), nullptr);
  EXPECT_EQ(Node(kRightIcon), nullptr);
  EXPECT_DOUBLE_EQ(Tree()->frame().height, 64);
  Publish(OldBanner());
  EXPECT_TRUE(Tags().empty());
  Publish(NewBanner());
  EXPECT_EQ(Tags().size(), 6u);
}

// The close button has one child, the icon. Setting states through the button's interaction source
// switches the icon's drawable: states 1 and 2 show the active icon, while 0, 3 and 7 show the
// plain one. The last row returns to 1 after 7.
TEST_F(BannerLayoutTest, CloseIconFollowsTheButtonState) {
  ShowLayout(NewBanner());
  const klui::View* close = Node(kClose);
  ASSERT_NE(close, nullptr);
  ASSERT_EQ(close->kind(), klui::ViewKind::kButton);
  ASSERT_EQ(close->children().size(), 1u);
  const klui::View* icon = close->children()[0].get();
  ExpectFrame(icon, {kW - 16, 0, 16, 16}, "close icon");
  klui::MutableInteractionSource* source =
      static_cast<const klui::ButtonView*>(close)->interaction_source();
  // Reads the drawable property on each call, so it always sees the icon's current source.
  auto shown = [icon] { return klui::Drawable::From(icon->Property("drawable")).source(); };
  const struct {
    int state;
    const char* source;
  } states[] = {{0, "host:close"}, {1, "host:close_active"}, {2, "host:close_active"},
                {3, "host:close"}, {7, "host:close"},        {1, "host:close_active"}};
  for (const auto& s : states) {
    source->SetState(static_cast<klui::ButtonState>(s.state));
    EXPECT_EQ(shown(), s.source) << "state " << s.state;
  }
}

// Outputs are cleared after the build so that only the clicks are counted. Node returns const
// views, hence the casts. The detail and whole-banner buttons both yield kActionBannerClick and
// the close button yields kActionBannerClose, none carrying a value.
TEST_F(BannerLayoutTest, ButtonsSendTheirActionsWithoutArgument) {
  ShowLayout(NewBanner());
  outputs_.clear();
  for (const char* tag : {kDetail, kBackground, kClose}) {
    const klui::View* button = Node(tag);
    ASSERT_NE(button, nullptr) << tag;
    const_cast<klui::ButtonView*>(static_cast<const klui::ButtonView*>(button))->Click();
  }
  std::vector<int> actions;
  for (const host::ViewModelOutput& output : outputs_) {
    if (output.kind != host::ViewModelOutput::Kind::kAction) continue;
    actions.push_back(output.id);
    EXPECT_FALSE(output.has_value);
  }
  // The second click comes within the view model's repeat threshold.
  EXPECT_EQ(actions, (std::vector<int>{kActionBannerClick, kActionBannerClick,
                                       kActionBannerClose}));
}

// With an empty detail, DetailWidth("") is 8 + 0 + 2 + 8 = 18, so the button sits at kW - 36 with
// a width of 18. The arrow keeps its drawable and tint.
TEST_F(BannerLayoutTest, DetailArrowAndTintStayWithAnEmptyDetail) {
  Variant banner = NewBanner();
  banner.Set("detail", "");
  ShowLayout(banner);
  ExpectFrame(Node(kDetail), {kW - 18 - 18, 38, 18, 20}, "detail button");
  const std::vector<const klui::View*> images = OfKind(klui::ViewKind::kImage);
  ASSERT_EQ(images.size(), 2u);  // the arrow, the close icon
  ExpectFrame(images[0], {kW - 26, 40, 8, 16}, "arrow");
  EXPECT_EQ(klui::Drawable::From(images[0]->Property("drawable")).source(), "host:detail_arrow");
  EXPECT_EQ(klui::Color::From(images[0]->PropertyElementValue("color_filter")).argb(),
            0xFF778899u);
}

// Each case is checked against MainRowFrames and against every node staying within 0..kW. With a
// long detail the button takes the whole column and the content gets 0 width.
TEST_F(BannerLayoutTest, LongAndEmptyTextsKeepTheRowInItsBounds) {
  // 300 'W's, wide enough to overflow any column the fixture uses.
  const std::string long_text(300, 'W');
  const struct {
    const char* name;
    std::string title, content, detail;
  } cases[] = {
      {"long title and content", long_text, long_text, "Details"},
      {"long detail", "Meet better", "Two months free", long_text},
      {"empty texts", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant banner = NewBanner();
    banner.Set("title", c.title);
    banner.Set("content", c.content);
    banner.Set("detail", c.detail);
    ShowLayout(banner);
    for (const auto& [tag, frame] : MainRowFrames(c.title, c.content, c.detail))
      ExpectFrame(Node(tag), frame, tag);
    for (const klui::InspectedNode& node : klui::InspectTree(Tree())) {
      EXPECT_GE(node.frame.x, 0);
      EXPECT_LE(node.frame.x + node.frame.width, kW + 1e-6) << klui::View::KindName(node.kind);
    }
    shown_.reset();
  }
}

// The first text node at or under `node`.
const klui::View* TextUnder(const klui::View* node) {
  // InspectTree includes `node` itself. The first text node in inspection order is returned, or
  // nullptr when there is none.
  for (const klui::InspectedNode& inspected : klui::InspectTree(node)) {
    if (inspected.kind == klui::ViewKind::kText) return inspected.view;
  }
  return nullptr;
}

// No line shows more than a thousand units: a longer text is laid out and
// drawn as its first thousand, cut where a UTF-8 sequence ends; the view
// model keeps it whole.
TEST_F(BannerLayoutTest, LongTextsAreLaidOutAsTheirFirstThousandUnits) {
  // The smile is four UTF-8 bytes and two units. With 999 'a's, the pair would cross unit 1000, so
  // it is cut away. With 998 'a's, it ends exactly at 1000 and is kept.
  const std::string smile = "\xf0\x9f\x98\x80";  // two units
  const struct {
    const char* name;
    std::string given, shown;
  } cases[] = {
      {"1 500 units", std::string(1500, 'W'), std::string(1000, 'W')},
      {"a pair across unit 1 000", std::string(999, 'a') + smile + "b", std::string(999, 'a')},
      {"a pair ending at unit 1 000", std::string(998, 'a') + smile + std::string(500, 'b'),
       std::string(998, 'a') + smile},
      {"a thousand units", std::string(998, 'a') + smile, std::string(998, 'a') + smile},
      // Each byte decodes to a replacement character.
      {"not UTF-8", std::string(1500, '\xff'), std::string(1000, '\xff')},
  };
  // Wide enough that no text is squeezed: each frame is its text's width.
  constexpr double kWide = 1e6;
  // Collects each node's kind and frame at kWide, so two trees can be compared node by node.
  const auto frames = [this] {
    std::vector<std::pair<klui::ViewKind, std::vector<double>>> frames;
    for (const klui::InspectedNode& node : klui::InspectTree(Tree(kWide))) {
      frames.push_back({node.kind, {node.frame.x, node.frame.y, node.frame.width,
                                    node.frame.height}});
    }
    return frames;
  };
  const auto show = [this](const std::string& title, const std::string& content,
                           const std::string& detail) {
    // Takes the earlier banner down first, so each ShowLayout builds a new tree.
    shown_.reset();
    Variant banner = NewBanner();
    banner.Set("title", title);
    banner.Set("content", content);
    banner.Set("detail", detail);
    ShowLayout(banner);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The already-cut text is laid out first as a reference. The full text must then produce
    // identical frames.
    show(c.shown, c.shown, c.shown);
    const auto cut = frames();
    show(c.given, c.given, c.given);
    EXPECT_EQ(frames(), cut);
    for (const char* tag : {kTitle, kContent, kDetail}) {
      const std::string& text = TextUnder(Node(tag))->Property("text").AsStr();
      // Comparing with == inside EXPECT_TRUE keeps the failure message to a byte count instead of
      // printing a thousand-character string.
      EXPECT_TRUE(text == c.shown) << tag << ": " << text.size() << " bytes";
    }
    // The view model's fields still hold the given text uncut.
    for (const char* field : {kUiTitle, "OperatingBannerBannerShowFields_kStringContent",
                              "OperatingBannerBannerShowFields_kStringDetail"})
      EXPECT_TRUE(Ui().GetString(field) == c.given) << field;
  }
}

// At width 0 every node's width is 0, and heights stay finite and non-negative.
TEST_F(BannerLayoutTest, ZeroWidthLaysEverythingOutEmpty) {
  ShowLayout(NewBanner());
  for (const klui::InspectedNode& node : klui::InspectTree(Tree(0))) {
    EXPECT_EQ(node.frame.width, 0) << klui::View::KindName(node.kind);
    EXPECT_TRUE(std::isfinite(node.frame.height));
    EXPECT_GE(node.frame.height, 0);
  }
  // Heights come from set sizes, not from the width.
  EXPECT_DOUBLE_EQ(Tree(0)->frame().height, 72);
}

TEST_F(BannerLayoutTest, MissingPicturesLeaveTheirSetSizes) {
  Variant banner = NewBanner();
  // An empty URL and a path with no picture behind it both leave the right icon at its set 40 by
  // 40.
  banner.Set("banner_right_icon_url", "");
  banner.Set("banner_bg_url", "/no/such/picture.png");
  ShowLayout(banner);
  ExpectFrame(Node(kRightIcon), {12, 16, 40, 40}, "right icon");
  Variant centre = NewBanner();
  centre.Set("is_center_icon_banner", true);
  centre.Set("banner_center_icon_url", "file:///no/such/centre.png");
  Publish(centre);
  const std::vector<const klui::View*> pictures = OfKind(klui::ViewKind::kComponentImage);
  ASSERT_EQ(pictures.size(), 2u);
  // With no picture loaded, the centre icon has no width but keeps its height of 64. Centring
  // places it at x = kW / 2.
  ExpectFrame(pictures[1], {kW / 2, 0, 0, 64}, "centre icon without a picture");
}

// Resources that let the host's content model speak while the tree is
// being built, as a host event may arrive at any time.
class InterruptingResources : public klui::HostResources {
 public:
  explicit InterruptingResources(std::function<void()> interrupt) : interrupt_(interrupt) {}
  // Runs the interrupt only on the first drawable request. It is moved out and set to nullptr
  // before being called, because a moved-from std::function has an unspecified state and a request
  // made from within the interrupt must not run it again.
  KLValue<klui::Drawable> GetDrawable(uint32_t id) override {
    if (interrupt_) {
      std::function<void()> once = std::move(interrupt_);
      interrupt_ = nullptr;
      once();
    }
    return HostResources::GetDrawable(id);
  }

 private:
  std::function<void()> interrupt_;
};

// The registered widget built under a node of the test's own, bound to the
// shown contribution's view model.
std::unique_ptr<klui::View> BuildOwnTree(framework::StatefulViewModel* view_model,
                                         std::shared_ptr<klui::Resources> resources) {
  // EXPECT rather than ASSERT, because the function returns a value. A missing widget yields an
  // empty root.
  const klui::WidgetItem* item = GetKLModuleRuntime()->FindWidget(kHomeBannerExtensionId);
  EXPECT_NE(item, nullptr);
  auto root = std::make_unique<klui::View>(klui::ViewKind::kWidget, nullptr);
  klui::InstallResources(root.get(), std::move(resources));
  if (item && item->builder) {
    // The builder gets a context on the test's own root, bound to the view model through a weak
    // reference.
    item->builder(klui::WidgetContext(root.get(), KLViewModel(view_model->weak_from_this())));
  }
  return root;
}

// The centre banner is published during the first drawable request while the main row is building.
// Once the build and layout end, the tree shows the centre form: no title or close button, but a
// background, at a height of 64.
TEST_F(BannerLayoutTest, BannerEventDuringTheBuildIsTakenOnceTheBuildEnds) {
  ShowLayout(NewBanner());
  Variant centre = NewBanner();
  centre.Set("is_center_icon_banner", true);
  centre.Set("closeable", false);
  centre.Set("title", "never shown");
  // The first drawable is asked for inside the main row, while it builds.
  auto resources = std::make_shared<InterruptingResources>([&] { Publish(centre); });
  std::unique_ptr<klui::View> tree = BuildOwnTree(view_model(), resources);
  klui::LayoutTree(tree.get(), kW, std::nan(""));
  EXPECT_EQ(klui::FindByTag(tree.get(), kTitle), nullptr);
  EXPECT_EQ(klui::FindByTag(tree.get(), kClose), nullptr);
  EXPECT_NE(klui::FindByTag(tree.get(), kBackground), nullptr);
  EXPECT_DOUBLE_EQ(tree->frame().height, 64);
}

// The tree is built against the shown view model, which is then dropped. Layout again keeps the
// same title node, text and width, and all six tags.
TEST_F(BannerLayoutTest, TreeOutlivingItsViewModelKeepsItsLastValues) {
  ShowLayout(NewBanner());
  std::unique_ptr<klui::View> tree =
      BuildOwnTree(view_model(), std::make_shared<klui::HostResources>());
  klui::LayoutTree(tree.get(), kW, std::nan(""));
  const klui::View* title = klui::FindByTag(tree.get(), kTitle);
  ASSERT_NE(title, nullptr);
  const klui::Rect before = title->frame();
  // Outputs are cleared so that any output from the click below would show up.
  shown_.reset();  // the host takes the banner down; its view model goes
  outputs_.clear();
  klui::LayoutTree(tree.get(), kW, std::nan(""));
  EXPECT_EQ(klui::FindByTag(tree.get(), kTitle), title);
  EXPECT_EQ(title->Property("text").AsStr(), "Meet better");
  EXPECT_DOUBLE_EQ(title->frame().width, before.width);
  EXPECT_EQ(klui::TaggedNodes(tree.get()).size(), 6u);
  // A click now reaches nothing.
  const klui::View* close = klui::FindByTag(tree.get(), kClose);
  const_cast<klui::ButtonView*>(static_cast<const klui::ButtonView*>(close))->Click();
  EXPECT_TRUE(outputs_.empty());
}

TEST_F(BannerLayoutTest, RegisteredAtLoadUnderTheExtensionId) {
  // The widget is looked up under kHomeBannerExtensionId. It carries its registered name and a
  // callable builder.
  const klui::WidgetItem* item = GetKLModuleRuntime()->FindWidget(kHomeBannerExtensionId);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->name, "advertisements:extension:home_banner");
  EXPECT_TRUE(static_cast<bool>(item->builder));
}

}  // namespace
}  // namespace testing
}  // namespace advertisements
