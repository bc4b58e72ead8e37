// The banner's content leaf view in a declarative layout of the test's
// own: it carries its five properties to the native widget made for its
// type, and a click on the native detail reaches its click handler.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>

#include "advertisements/home_banner/home_banner_content_view.h"
#include "framework/observable/mutable_observable.h"
#include "host/klui/layout.h"
#include "host/klui/native_container_view.h"
#include "host/klui/view_inspector.h"
#include "klui/builders.h"
#include "klui/kl_qt_abstract_view.h"
#include "klui/native_view.h"
#include "tests/qtview/kit_test_support.h"

namespace {

using advertisements::HomeBannerContentKlView;
using advertisements::HomeBannerContentModifier;
using base::variant::Variant;
using klui::View;

// Every builder call in this file takes an environment object made from nullptr.
KLEnvironmentObject Env() { return KLEnvironmentObject(nullptr); }

// Mirrors the widget's own measure of a text in a 12 px font: its advance plus one pixel. The
// tests build expected frames and press points from it, for example natural width =
// TextWidth(content) + TextWidth(detail) + 24.
int TextWidth(const QString& text) {
  QFont font;
  font.setPixelSize(12);
  return QFontMetrics(font).horizontalAdvance(text) + 1;
}

// Gives a view the semantics "tag_name" with the replace policy, so that Node can find it by that
// tag in the laid-out tree.
HomeBannerContentModifier Tagged(const char* tag) {
  return HomeBannerContentModifier().Semantics("tag_name", KLObservableObject(Variant(tag)),
                                               klui::SemanticsPropertyMergePolicy::kReplace);
}

class ContentViewLayoutTest : public ::testing::Test {
 protected:
  // The root view holds the container under kNativeContainerKey in its environment, so the leaf
  // views built under it put their native widgets into the container, as the first test checks
  // through parentWidget.
  void SetUp() override {
    container_ = std::make_shared<klui::NativeContainerView>();
    container_->resize(300, 60);
    root_ = std::make_unique<View>(klui::ViewKind::kWidget, nullptr);
    root_->EnvironmentSet(klui::kNativeContainerKey, container_);
  }
  // The root goes before the container, so the views end while their widgets' parent still exists;
  // the last test covers the reverse order.
  void TearDown() override {
    root_.reset();
    container_.reset();
  }

  // Two content lines in a column; the first reports its clicks.
  void Build(KLValue<std::string> first_text) {
    // Build needs SetUp to have run: the first view's handler records the view it is given in
    // clicked_, while the second view has no handler.
    KLStatefulExtensionWidget(
        klui::WidgetContext(root_.get(), KLViewModel()),
        [this, first_text]() mutable {
          KLColumn(klui::ColumnModifier(), [this, first_text]() mutable {
            HomeBannerContentKlView(std::move(first_text), klui::Color(0xFF4E5461u), "Details",
                                    klui::Color(0xFF006FFFu), "", Tagged("first"),
                                    [this](View* view) { clicked_.push_back(view); });
            HomeBannerContentKlView("Second", klui::Color(0xFF000000u), "More",
                                    klui::Color(0xFF0000FFu), "", Tagged("second"), nullptr);
          }, Env());
        },
        Env());
    // A NAN height leaves the height open; the first test checks that each line then keeps its 20
    // px height.
    klui::LayoutTree(root_.get(), 300, NAN);
  }

  // FindByTag returns a const pointer or nullptr; the cast lets the tests call non-const members
  // on the node.
  View* Node(const char* tag) { return const_cast<View*>(klui::FindByTag(root_.get(), tag)); }
  // Needs a view that still has a native side; after the container is gone native_view() is
  // nullptr, so the last test does not call this.
  QWidget* WidgetOf(View* view) {
    return view->native_view()->AsQtAbstractView()->AsQWidget();
  }
  // Sends a press with no release; a click is dispatched on the press alone.
  void Press(QWidget* widget, const QPoint& at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
  }

  std::shared_ptr<klui::NativeContainerView> container_;
  std::unique_ptr<View> root_;
  std::vector<View*> clicked_;
};

TEST_F(ContentViewLayoutTest, TheViewCarriesItsTypeAndFivePropertiesToItsNativeWidget) {
  Build("Content");
  View* first = Node("first");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind(), klui::ViewKind::kLeaf);
  EXPECT_EQ(static_cast<klui::LeafConcreteView*>(first)->view_type(),
            "advertisements.home_banner_content");
  EXPECT_EQ(first->property_names(),
            (std::vector<std::string>{"content_text", "content_color", "detail_text",
                                      "detail_color", "detail_image_path"}));
  EXPECT_EQ(first->Property("content_text").AsStr(), "Content");
  EXPECT_EQ(first->Property("content_color").AsUint32(), 0xFF4E5461u);

  // Laid out at its natural size, one line under the other.
  QWidget* widget = WidgetOf(first);
  EXPECT_EQ(widget->parentWidget(), container_.get());
  // The natural width is the content's measure plus the detail's measure plus 24, and the height
  // is one 20 px line.
  const int natural = TextWidth("Content") + TextWidth("Details") + 24;
  EXPECT_EQ(first->frame().width, natural);
  EXPECT_EQ(first->frame().height, 20);
  EXPECT_EQ(widget->geometry(), QRect(0, 0, natural, 20));
  // The second line starts at y = 20, right under the first line's 20 px height.
  EXPECT_EQ(WidgetOf(Node("second"))->geometry().topLeft(), QPoint(0, 20));
}

TEST_F(ContentViewLayoutTest, AClickOnTheDetailReachesTheHandlerOnceWithTheView) {
  Build("Content");
  // A press before the first paint dispatches nothing (see the widget test), so the container is
  // painted before any press.
  kit_test::Rendered(container_.get(), Qt::white);
  View* first = Node("first");
  // The detail's click area starts 8 px after the content's measure, so TextWidth("Content") + 10
  // lies inside it.
  Press(WidgetOf(first), QPoint(TextWidth("Content") + 10, 10));
  ASSERT_EQ(clicked_.size(), 1u);
  EXPECT_EQ(clicked_[0], first);

  // The other view has no handler: its click does nothing.
  Press(WidgetOf(Node("second")), QPoint(TextWidth("Second") + 10, 10));
  // A press on the content is no click.
  Press(WidgetOf(first), QPoint(2, 10));
  EXPECT_EQ(clicked_.size(), 1u);
}

TEST_F(ContentViewLayoutTest, ABoundValueThatChangesReachesTheNativeWidget) {
  auto text = std::make_shared<framework::MutableObservable>(Variant("Content"));
  Build(KLValue<std::string>(std::weak_ptr<framework::MutableObservable>(text)));
  // Changing the bound value marks the layout stale; EnsureLayout then lays the tree out again.
  text->Set(Variant("A longer content"));
  EXPECT_TRUE(root_->layout_stale());
  klui::EnsureLayout(root_.get(), 300, NAN);
  View* first = Node("first");
  EXPECT_EQ(first->frame().width, TextWidth("A longer content") + TextWidth("Details") + 24);
  kit_test::Rendered(container_.get(), Qt::white);
  // The old press point now falls on the longer content text, so it must not click; the new point
  // confirms the widget has the new text.
  Press(WidgetOf(first), QPoint(TextWidth("Content") + 10, 10));
  EXPECT_TRUE(clicked_.empty());
  Press(WidgetOf(first), QPoint(TextWidth("A longer content") + 10, 10));
  EXPECT_EQ(clicked_.size(), 1u);
}

// The handler clears the root's children while the press is still being handled, so the widget
// that dispatched the click goes away in the middle of its own event.
TEST_F(ContentViewLayoutTest, AHandlerMayTakeTheTreeDown) {
  KLStatefulExtensionWidget(
      klui::WidgetContext(root_.get(), KLViewModel()),
      [this] {
        HomeBannerContentKlView("Content", klui::Color(0xFF4E5461u), "Details",
                                klui::Color(0xFF006FFFu), "", Tagged("first"),
                                [this](View*) { root_->ClearChildren(); });
      },
      Env());
  klui::LayoutTree(root_.get(), 300, NAN);
  kit_test::Rendered(container_.get(), Qt::white);
  Press(WidgetOf(Node("first")), QPoint(TextWidth("Content") + 10, 10));
  EXPECT_EQ(klui::FindByTag(root_.get(), "first"), nullptr);
  EXPECT_TRUE(container_->findChildren<QWidget*>().isEmpty());
}

// The container goes first (its environment entry replaced), taking the
// native widgets, its children, with it: the leaf views live on without a
// native side, and a change, a layout, a new handler and their own end
// neither reach nor delete a widget again.
TEST_F(ContentViewLayoutTest, LeafViewsOutliveTheirContainerWithoutTouchingItsWidgets) {
  auto text = std::make_shared<framework::MutableObservable>(Variant("Content"));
  Build(KLValue<std::string>(std::weak_ptr<framework::MutableObservable>(text)));
  auto* first = static_cast<klui::LeafConcreteView*>(Node("first"));
  const QPointer<QWidget> widget = WidgetOf(first);
  ASSERT_FALSE(widget.isNull());

  // The environment entry is cleared first; resetting the container then deletes its child
  // widgets, and the QPointer confirms it.
  root_->EnvironmentSet(klui::kNativeContainerKey, nullptr);
  container_.reset();
  EXPECT_TRUE(widget.isNull());
  EXPECT_EQ(first->native_view(), nullptr);
  EXPECT_EQ(Node("second")->native_view(), nullptr);

  text->Set(Variant("Changed"));
  EXPECT_EQ(first->Property("content_text").AsStr(), "Changed");
  // Registering a new handler on a view with no native side must not touch the deleted widget.
  first->OnEvent(advertisements::kViewClickEvent, [](View*, const Variant*, Variant*) {});
  klui::EnsureLayout(root_.get(), 300, NAN);
  // Without a native widget to measure, the leaf's frame width comes out as 0.
  EXPECT_EQ(first->frame().width, 0);
  root_.reset();
  // Nothing was dispatched while the views were taken down.
  EXPECT_TRUE(clicked_.empty());
}

// Outside a build there is no root and no container, so the native widget becomes a top-level
// widget. One pump of the event loop removes it without a click.
TEST(ContentViewOutsideABuildTest, IsDroppedOnTheNextTurnOfTheEventLoop) {
  const int before = QApplication::topLevelWidgets().size();
  int clicks = 0;
  HomeBannerContentKlView("Content", klui::Color(0xFF4E5461u), "Details", klui::Color(0xFF006FFFu),
                          "", HomeBannerContentModifier(), [&clicks](View*) { ++clicks; });
  // Its native widget had no container to go into.
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before + 1);
  kit_test::Pump();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
