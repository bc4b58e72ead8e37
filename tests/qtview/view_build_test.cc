// How a Qt view builds itself from the host's parameters.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QWidget>

#include "framework/view/controller.h"
#include "host/qtkit/qtkit_control.h"
#include "host/testing/fake_host.h"
#include "qtkit/controller_manager.h"
#include "tests/qtview/probe_views.h"

namespace qtview_test {
namespace {

// SetUp registers the first four: a window controller answering with a pointer, a silent one
// answering null, one answering a string, and a bare URI with no controller; kUnknownUri is never
// registered.
constexpr char kWindowUri[] = "zorvan://window";
constexpr char kSilentUri[] = "zorvan://silent";
constexpr char kTextUri[] = "zorvan://text";
constexpr char kBareUri[] = "zorvan://bare";
constexpr char kUnknownUri[] = "zorvan://unknown";

// Records every URI it is asked with and returns a fresh answer from answer_ on each call; the
// argument is ignored.
class AnswerController : public framework::Controller {
 public:
  explicit AnswerController(std::function<std::unique_ptr<Variant>()> answer)
      : answer_(std::move(answer)) {}
  std::unique_ptr<Variant> CallHasResult(const std::string& uri,
                                         std::unique_ptr<Variant>) override {
    asked.push_back(uri);
    return answer_();
  }
  // Public so Matrix can check how often get_window reached the window controller.
  std::vector<std::string> asked;

 private:
  std::function<std::unique_ptr<Variant>()> answer_;
};

// Widgets a case can name.
enum class W {
  // Stands for null, and for a params key that must be absent; Matrix checks Has against kNone.
  kNone,
  kContextFrame,
  kContextContainer,
  kOrphanFrame,
  kParentFrame,
  kWindow,
  kPresetFrame,
  kPresetParent,
};
// Which context a case puts into "view_context".
enum class Ctx { kContext, kOrphan, kNonUI, kDisposed, kDestroyed, kBogus, kZero };
// kNone gives an empty weak pointer, kLiveUI a built widget view, kDead an expired one, and kNonUI
// a view that draws no widgets.
enum class Parent { kNone, kLiveUI, kDead, kNonUI };

// Public: the case table's builders read the fixture's views and widgets.
class BuildFromParamsTest : public ::testing::Test {
 public:
  // context_ is built into context_container_, so its frame's parent is that container. orphan_ is
  // built with no container, ui_parent_ into parent_container_, and disposed_ into the same
  // container as context_ before being disposed.
  void SetUp() override {
    context_ = std::make_shared<ProbeView>();
    context_->Build({}, &context_container_, nullptr, false);
    orphan_ = std::make_shared<ProbeView>();
    orphan_->Build({}, nullptr, nullptr, false);
    ui_parent_ = std::make_shared<ProbeView>();
    ui_parent_->Build({}, &parent_container_, nullptr, false);
    non_ui_ = std::make_shared<NonUIView>();
    non_ui_->Build({}, nullptr, false);
    disposed_ = std::make_shared<ProbeView>();
    disposed_->Build({}, &context_container_, nullptr, false);
    disposed_->Dispose();
    // Its address is taken while it lives; once SetUp returns only dead_parent_'s weak reference
    // remains, so it is expired for every case.
    auto destroyed = std::make_shared<ProbeView>();
    destroyed->Build({}, &context_container_, nullptr, false);
    destroyed_address_ = host::qtkit::ViewAddress(destroyed.get());
    dead_parent_ = destroyed;

    // window_controller_ is kept in the fixture so Matrix can read what it was asked; its answer
    // is window_'s address.
    window_controller_ = std::make_shared<AnswerController>(
        [this] { return std::make_unique<Variant>(static_cast<void*>(&window_)); });
    auto* registry = ControllerManager::Instance();
    registry->RegisterController(kWindowUri, window_controller_);
    registry->RegisterController(
        kSilentUri, std::make_shared<AnswerController>([] { return nullptr; }));
    registry->RegisterController(kTextUri, std::make_shared<AnswerController>([] {
                                   return std::make_unique<Variant>("window");
                                 }));
    // Registered without a controller, so looking up this URI gives the registry's default
    // controller, which answers null.
    registry->RegisterUri(kBareUri);
  }

  // Only orphan_'s frame was built with no container to own it, so it is destroyed here. The URIs
  // are unregistered because the registry outlives the test and SetUp registers them again.
  void TearDown() override {
    orphan_->DestroyFrame();
    for (const char* uri : {kWindowUri, kSilentUri, kTextUri, kBareUri})
      ControllerManager::Instance()->UnregisterUri(uri);
  }

  // Frames are read at call time, so they match the fixture's views as they are when a case is
  // checked.
  QWidget* Widget(W w) {
    switch (w) {
      case W::kNone: return nullptr;
      case W::kContextFrame: return context_->frame();
      case W::kContextContainer: return &context_container_;
      case W::kOrphanFrame: return orphan_->frame();
      case W::kParentFrame: return ui_parent_->frame();
      case W::kWindow: return &window_;
      case W::kPresetFrame: return &preset_frame_;
      case W::kPresetParent: return &preset_parent_;
    }
    return nullptr;
  }

  // kDestroyed is the address saved before that view went away, kBogus a fixed value no view was
  // given, and kZero is 0.
  uint64_t Address(Ctx ctx) {
    switch (ctx) {
      case Ctx::kContext: return host::qtkit::ViewAddress(context_.get());
      case Ctx::kOrphan: return host::qtkit::ViewAddress(orphan_.get());
      case Ctx::kNonUI: return host::qtkit::ViewAddress(non_ui_.get());
      case Ctx::kDisposed: return host::qtkit::ViewAddress(disposed_.get());
      case Ctx::kDestroyed: return destroyed_address_;
      case Ctx::kBogus: return 0x1234;
      case Ctx::kZero: return 0;
    }
    return 0;
  }

  std::weak_ptr<AppBaseView> ParentOf(Parent p) {
    switch (p) {
      case Parent::kNone: return {};
      case Parent::kLiveUI: return ui_parent_;
      case Parent::kDead: return dead_parent_;
      case Parent::kNonUI: return non_ui_;
    }
    return {};
  }

  QWidget context_container_;
  QWidget parent_container_;
  QWidget window_;
  QWidget preset_frame_;
  QWidget preset_parent_;
  std::shared_ptr<ProbeView> context_;
  std::shared_ptr<ProbeView> orphan_;
  std::shared_ptr<ProbeView> ui_parent_;
  std::shared_ptr<NonUIView> non_ui_;
  std::shared_ptr<ProbeView> disposed_;
  uint64_t destroyed_address_ = 0;
  std::weak_ptr<AppBaseView> dead_parent_;
  std::shared_ptr<AnswerController> window_controller_;
  host::testing::FakeHost host_;
};

// Gives null both for a missing key and for a value that is not a pointer, which is why Matrix
// also checks Has.
QWidget* PointerAt(const Variant& params, const char* key) {
  const Variant* v = params.Get(key);
  return v && v->IsPointer() ? static_cast<QWidget*>(v->AsPointer()) : nullptr;
}

// Each case supplies the params and the parent, then checks the scheme and target scheme read from
// them, the widget CreateFrame was given, and the frame and parent_frame entries CreateFrame saw.
TEST_F(BuildFromParamsTest, Matrix) {
  struct Case {
    const char* name;
    // Builds the parameters; null for none.
    std::function<std::unique_ptr<Variant>(BuildFromParamsTest&)> params;
    Parent parent;
    const char* scheme;
    const char* target_scheme;
    W built_into;    // the widget CreateFrame is given
    W frame;         // params "frame" as CreateFrame sees it
    W parent_frame;  // params "parent_frame" as CreateFrame sees it
  };
  using T = BuildFromParamsTest;
  // Wraps n as "navigator_params" in a fresh map.
  auto nav = [](Variant n) {
    auto p = std::make_unique<Variant>(Variant::EmptyMap());
    p->Set("navigator_params", std::move(n));
    return p;
  };
  // Adds the view's address as "view_context" to n, an empty map by default, before wrapping.
  auto with_context = [nav](T& t, Ctx ctx, Variant n = Variant::EmptyMap()) {
    n.Set("view_context", Variant(t.Address(ctx)));
    return nav(std::move(n));
  };
  // Builds a raw context whose only key is "type".
  auto raw_type = [](Variant type) {
    Variant raw;
    raw.Set("type", std::move(type));
    return raw;
  };
  const Case cases[] = {
      {"no params", [](T&) { return nullptr; }, Parent::kNone, "", "", W::kNone,
       W::kNone, W::kNone},
      {"params not a map", [](T&) { return std::make_unique<Variant>(5); },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"navigator params not a map",
       [nav](T&) { return nav(Variant("scheme")); }, Parent::kNone, "", "",
       W::kNone, W::kNone, W::kNone},
      {"not a map, frame from a live parent",
       [](T&) { return std::make_unique<Variant>("x"); }, Parent::kLiveUI, "",
       "", W::kParentFrame, W::kNone, W::kNone},
      {"scheme only",
       [nav](T&) {
         // No view_context is given, so nothing is built into a frame.
         Variant n;
         n.Set("scheme", "zorvan://page/egg");
         return nav(std::move(n));
       },
       Parent::kNone, "zorvan://page/egg", "", W::kNone, W::kNone, W::kNone},
      {"context view", [with_context](T& t) { return with_context(t, Ctx::kContext); },
       Parent::kNone, "", "", W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"raw context type 3 ignores the context",
       [with_context, raw_type](T& t) {
         Variant n;
         // Same context as "context view", but a raw context of type 3 (and of type 2 below) drops
         // it, so nothing is built into a frame or set.
         n.Set("raw_view_context", raw_type(3));
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"raw context type 2 ignores the context",
       [with_context, raw_type](T& t) {
         Variant n;
         n.Set("raw_view_context", raw_type(2));
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"raw context type 1 keeps the context",
       [with_context, raw_type](T& t) {
         // Type 1 keeps the context, with the same result as "context view".
         Variant n;
         n.Set("raw_view_context", raw_type(1));
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", "", W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"raw context that is no map keeps the context",
       [with_context](T& t) {
         Variant n;
         // A raw context that is a number, not a map, is not read for a type, so the context is
         // kept.
         n.Set("raw_view_context", 3);
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", "", W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"context without a parent frame gives its frame twice",
       [with_context](T& t) { return with_context(t, Ctx::kOrphan); },
       Parent::kNone, "", "", W::kOrphanFrame, W::kOrphanFrame, W::kOrphanFrame},
      {"unknown address", [with_context](T& t) { return with_context(t, Ctx::kBogus); },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"address 0", [with_context](T& t) { return with_context(t, Ctx::kZero); },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"a view that draws no widgets",
       [with_context](T& t) { return with_context(t, Ctx::kNonUI); },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"a disposed view", [with_context](T& t) { return with_context(t, Ctx::kDisposed); },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"a destroyed view",
       [with_context](T& t) { return with_context(t, Ctx::kDestroyed); },
       Parent::kNone, "", "", W::kNone, W::kNone, W::kNone},
      {"frames already given stay",
       [with_context](T& t) {
         // frame and parent_frame given in advance are not overwritten, while CreateFrame is still
         // given the context's frame.
         auto p = with_context(t, Ctx::kContext);
         p->Set("frame", Variant(static_cast<void*>(&t.preset_frame_)));
         p->Set("parent_frame", Variant(static_cast<void*>(&t.preset_parent_)));
         return p;
       },
       Parent::kNone, "", "", W::kContextFrame, W::kPresetFrame, W::kPresetParent},
      {"get_window replaces a given parent frame",
       [with_context](T& t) {
         // kWindowUri's controller answers get_window with window_'s address, and that replaces
         // even a given parent_frame.
         Variant n;
         n.Set("target_scheme", kWindowUri);
         auto p = with_context(t, Ctx::kContext, std::move(n));
         p->Set("parent_frame", Variant(static_cast<void*>(&t.preset_parent_)));
         return p;
       },
       Parent::kNone, "", kWindowUri, W::kContextFrame, W::kContextFrame,
       W::kWindow},
      {"get_window without a context",
       [nav](T&) {
         // Without a context only parent_frame is set, still to window_; with the previous case
         // these are the two get_window calls checked at the end.
         Variant n;
         n.Set("target_scheme", kWindowUri);
         return nav(std::move(n));
       },
       Parent::kNone, "", kWindowUri, W::kNone, W::kNone, W::kWindow},
      {"target the registry does not know",
       [with_context](T& t) {
         // An unknown target finds no window, so parent_frame stays the context's container.
         Variant n;
         n.Set("target_scheme", kUnknownUri);
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", kUnknownUri, W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"target known without a controller",
       [with_context](T& t) {
         // The default controller answers null, so parent_frame stays the context's container.
         Variant n;
         n.Set("target_scheme", kBareUri);
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", kBareUri, W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"controller without an answer",
       [with_context](T& t) {
         // A null answer leaves parent_frame as the context's container.
         Variant n;
         n.Set("target_scheme", kSilentUri);
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", kSilentUri, W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"controller answering no pointer",
       [with_context](T& t) {
         // An answer that is not a pointer is not taken as a window.
         Variant n;
         n.Set("target_scheme", kTextUri);
         return with_context(t, Ctx::kContext, std::move(n));
       },
       Parent::kNone, "", kTextUri, W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"a live UI parent wins over the context",
       [with_context](T& t) { return with_context(t, Ctx::kContext); },
       Parent::kLiveUI, "", "", W::kParentFrame, W::kContextFrame,
       W::kContextContainer},
      {"a dead parent leaves the context's frame",
       [with_context](T& t) { return with_context(t, Ctx::kContext); },
       Parent::kDead, "", "", W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
      {"a parent that draws no widgets leaves the context's frame",
       [with_context](T& t) { return with_context(t, Ctx::kContext); },
       Parent::kNonUI, "", "", W::kContextFrame, W::kContextFrame,
       W::kContextContainer},
  };
  // Each case uses a fresh view; BuildFromParams returns true every time and calls CreateFrame
  // exactly once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<ProbeView>();
    EXPECT_TRUE(view->BuildFromParams(ParentOf(c.parent), c.params(*this)));
    EXPECT_EQ(view->scheme(), c.scheme);
    EXPECT_EQ(view->target_scheme(), c.target_scheme);
    EXPECT_EQ(view->create_frame_calls, 1);
    EXPECT_EQ(view->create_frame_parent, Widget(c.built_into));
    EXPECT_EQ(PointerAt(view->seen_params, "frame"), Widget(c.frame));
    // Has tells an absent key apart from one holding a non-pointer, which PointerAt alone cannot.
    EXPECT_EQ(view->seen_params.Has("frame"), c.frame != W::kNone);
    EXPECT_EQ(PointerAt(view->seen_params, "parent_frame"), Widget(c.parent_frame));
    EXPECT_EQ(view->seen_params.Has("parent_frame"), c.parent_frame != W::kNone);
    // Always activated, here without navigator context.
    EXPECT_EQ(view->activation_count(), 1u);
    EXPECT_FALSE(view->last_activation_had_params());
    EXPECT_EQ(view->on_activate_calls, 1);
    // The built frame is destroyed before the next case builds.
    view->DestroyFrame();
  }
  // Only the two cases naming kWindowUri reach this controller, and each asks with "get_window".
  EXPECT_EQ(window_controller_->asked,
            (std::vector<std::string>{"get_window", "get_window"}));
}

// Activation gets the navigator params only when "__is_navigator_context__" is the boolean true.
// Absent, false or a non-boolean such as 1 activate without them, so the last parameters are a
// null Variant.
TEST_F(BuildFromParamsTest, NavigatorContextDecidesTheActivationParameters) {
  struct Case {
    const char* name;
    Variant flag;  // null: absent
    bool activated_with_navigator_params;
  };
  const Case cases[] = {
      {"absent", Variant(), false},
      {"false", Variant(false), false},
      {"true", Variant(true), true},
      {"not a boolean", Variant(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variant nav;
    nav.Set("scheme", "zorvan://page/egg");
    // A null flag stands for leaving the key out, which keeps "absent" and "false" distinct cases.
    if (!c.flag.IsNull()) nav.Set("__is_navigator_context__", c.flag);
    auto params = std::make_unique<Variant>();
    params->Set("navigator_params", nav);
    auto view = std::make_shared<ProbeView>();
    // An empty parent and no view_context, so the view is built with no container.
    view->BuildFromParams({}, std::move(params));
    EXPECT_EQ(view->activation_count(), 1u);
    EXPECT_EQ(view->last_activation_had_params(),
              c.activated_with_navigator_params);
    EXPECT_EQ(view->last_activation_params(),
              c.activated_with_navigator_params ? nav : Variant());
    view->DestroyFrame();
  }
}

}  // namespace
}  // namespace qtview_test
