// The easter egg's view over time: its animations on the host's manual
// clock, the clicks the host's runner makes, and what is left after the
// host takes the view down.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QImage>
#include <QMovie>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include "tests/qtview/easter_egg_view_support.h"

namespace egg_view_test {
namespace {

using advertisements::kActionAnimationDidEnd;
using advertisements::kActionClickClose;
using advertisements::kActionOpenAdvertisements;

int RunningGroups(EggView& egg) {
  int running = 0;
  for (QAbstractAnimation* a : egg.qt_view()->findChildren<QAbstractAnimation*>()) {
    if (!a->group() && a->state() == QAbstractAnimation::Running) ++running;
  }
  return running;
}

TEST(EasterEggViewMotionTest, ToastOpensTheBubbleFadesInAndReportsItsEnd) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  const int full = egg.body()->width();
  EXPECT_EQ(egg.bubble()->width(), 36);
  EXPECT_NEAR(EggView::Opacity(egg.picture()), 0.1, 0.01);
  EXPECT_NEAR(EggView::Opacity(egg.content()), 0.0, 0.01);

  egg.Advance(250);
  EXPECT_GT(egg.bubble()->width(), 36);
  EXPECT_LT(egg.bubble()->width(), full);
  // The row keeps its full width inside the opening bubble, which clips it.
  EXPECT_EQ(egg.body()->width(), full);
  EXPECT_NEAR(EggView::Opacity(egg.picture()), 0.55, 0.05);
  EXPECT_NEAR(EggView::Opacity(egg.link()), 0.5, 0.05);
  EXPECT_TRUE(egg.actions.empty());

  egg.Advance(250);
  EXPECT_EQ(egg.bubble()->width(), full);
  ASSERT_EQ(egg.actions.size(), 1u);
  EXPECT_EQ(egg.actions[0].id, kActionAnimationDidEnd);
  EXPECT_EQ(egg.actions[0].type, 1);
  EXPECT_TRUE(egg.host().HasLog(6, "adv toast show animation end"));
  EXPECT_TRUE(egg.host().HasLog(6, "toast info: "));
  // The fades' effects are gone once deleted.
  EggView::DeleteLaterNow();
  EXPECT_EQ(egg.picture()->graphicsEffect(), nullptr);
  EXPECT_EQ(egg.content()->graphicsEffect(), nullptr);
  EXPECT_EQ(egg.link()->graphicsEffect(), nullptr);
  EXPECT_EQ(RunningGroups(egg), 0);
}

TEST(EasterEggViewMotionTest, CollapseClosesTheBubbleTowardsItsRightEdge) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(500);
  const QRect bubble = egg.bubble()->geometry();
  const int right = bubble.x() + bubble.width();
  const int frame_width = egg.frame()->width();
  egg.HideValue();
  ASSERT_FALSE(egg.frame()->isVisible());

  egg.Pendant(Map({{"img_path", ""}}));
  EXPECT_TRUE(egg.frame()->isVisible());
  EXPECT_TRUE(egg.host().HasLog(6, "pendant info: "));
  egg.Advance(200);
  EXPECT_NEAR(egg.bubble()->x() + egg.bubble()->width(), right, 1);
  EXPECT_NEAR(EggView::Opacity(egg.content()), 0.6, 0.05);
  // The picture and the logo arrive after 400 ms.
  egg.Advance(200);
  EXPECT_EQ(egg.picture()->pos(), QPoint(right - 60 - 16, 14));
  EXPECT_EQ(egg.logo()->pos(), QPoint(right - 60 - 32, 8));
  // The bubble is gone as soon as it is narrower than its own height,
  // before the collapse ends.
  int elapsed = 400;
  while (egg.bubble()->isVisible() && elapsed < 500) {
    EXPECT_GE(egg.bubble()->width(), 36);
    egg.Advance(4);
    elapsed += 4;
  }
  EXPECT_LT(elapsed, 500);
  EXPECT_FALSE(egg.bubble()->isVisible());
  EXPECT_EQ(egg.actions.size(), 1u);
  egg.Advance(500 - elapsed);
  ASSERT_EQ(egg.actions.size(), 2u);
  EXPECT_EQ(egg.actions[1].id, kActionAnimationDidEnd);
  EXPECT_EQ(egg.actions[1].type, 2);
  // The texts stay faded out; the frame keeps the toast's width.
  EXPECT_NEAR(EggView::Opacity(egg.content()), 0.0, 0.01);
  EXPECT_NEAR(EggView::Opacity(egg.link()), 0.0, 0.01);
  EXPECT_EQ(egg.frame()->width(), frame_width);
  EXPECT_EQ(egg.close()->geometry(), QRect(frame_width - 16, 3, 16, 16));
}

// The business model hides an egg during its entry only when it has given up
// waiting for that entry (a meeting left or joined): the entry ends with the
// egg, unreported, and the next toast's entry reports its own end alone.
TEST(EasterEggViewMotionTest, AHideDuringTheToastEndsItsEntryThereUnreported) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(100);
  egg.HideValue();
  EXPECT_FALSE(egg.frame()->isVisible());
  EXPECT_TRUE(egg.host().HasLog(6, "adv eggs need hide now"));
  EXPECT_EQ(RunningGroups(egg), 0);
  egg.Advance(400);
  EXPECT_TRUE(egg.actions.empty());
  EggView::DeleteLaterNow();
  EXPECT_EQ(egg.content()->graphicsEffect(), nullptr);

  egg.Toast(ToastData("Again", "Go"));
  EXPECT_TRUE(egg.actions.empty());
  egg.Advance(499);
  EXPECT_TRUE(egg.actions.empty());
  egg.Advance(1);
  ASSERT_EQ(egg.actions.size(), 1u);
  EXPECT_EQ(egg.actions[0].id, kActionAnimationDidEnd);
  EXPECT_EQ(egg.actions[0].type, 1);
  EXPECT_TRUE(egg.actions[0].frame_visible);
}

// Qt stops a group whose widget property (the bubble's size) a newer group
// takes over, without its end. The view ends a running entry itself first,
// so a collapse or a new toast during it follows the toast's end: both
// groups report, in order, and the newer one starts from the whole bubble.
TEST(EasterEggViewMotionTest, ANewerGroupEndsTheEntryFirstAndBothReportInOrder) {
  {
    SCOPED_TRACE("a pendant during the toast");
    EggView egg;
    egg.Show();
    egg.Toast(ToastData());
    const int full = egg.body()->width();
    egg.Advance(200);
    egg.Pendant(Map({{"img_path", ""}}));
    EXPECT_EQ(RunningGroups(egg), 1);
    ASSERT_EQ(egg.actions.size(), 1u);
    EXPECT_EQ(egg.actions[0].id, kActionAnimationDidEnd);
    EXPECT_EQ(egg.actions[0].type, 1);
    egg.Advance(300);
    EXPECT_EQ(egg.actions.size(), 1u);
    // The collapse's own fades: the toast's end cleared only its own.
    EXPECT_NE(egg.content()->graphicsEffect(), nullptr);
    egg.Advance(200);
    ASSERT_EQ(egg.actions.size(), 2u);
    EXPECT_EQ(egg.actions[1].id, kActionAnimationDidEnd);
    EXPECT_EQ(egg.actions[1].type, 2);
    EXPECT_FALSE(egg.bubble()->isVisible());
    EXPECT_NEAR(EggView::Opacity(egg.content()), 0.0, 0.01);
    EXPECT_EQ(RunningGroups(egg), 0);
    // The picture entered in full and went where the whole bubble ended.
    EXPECT_NEAR(EggView::Opacity(egg.picture()), 1.0, 0.001);
    EggView::DeleteLaterNow();
    EXPECT_EQ(egg.picture()->graphicsEffect(), nullptr);
    EXPECT_EQ(egg.picture()->pos(), QPoint(16 + full - 60 - 16, 14));
  }
  {
    SCOPED_TRACE("a second toast during the first");
    EggView egg;
    egg.Show();
    egg.Toast(ToastData());
    egg.Advance(300);
    egg.Toast(ToastData("Again", "Go"));
    EXPECT_EQ(RunningGroups(egg), 1);
    EXPECT_EQ(egg.bubble()->width(), 36);
    ASSERT_EQ(egg.actions.size(), 1u);
    EXPECT_EQ(egg.actions[0].type, 1);
    egg.Advance(499);
    EXPECT_EQ(egg.actions.size(), 1u);
    egg.Advance(1);
    ASSERT_EQ(egg.actions.size(), 2u);
    EXPECT_EQ(egg.actions[1].id, kActionAnimationDidEnd);
    EXPECT_EQ(egg.actions[1].type, 1);
    EXPECT_EQ(egg.content()->text(), "Again");
    EXPECT_EQ(egg.bubble()->width(), egg.body()->width());
    EXPECT_NEAR(EggView::Opacity(egg.picture()), 1.0, 0.001);
    EggView::DeleteLaterNow();
    EXPECT_EQ(egg.picture()->graphicsEffect(), nullptr);
    EXPECT_EQ(egg.picture()->pos(), QPoint(16, 14));
  }
}

// A click on the toast while it still enters: the business model answers
// it with the pendant. Whenever the click came, the pendant is the one a
// fully entered toast collapses into.
TEST(EasterEggViewMotionTest, AClickDuringTheEntryCollapsesAsAfterIt) {
  enum Clicked { kLink, kPicture };
  const auto pendant_after = [](int entered_ms, Clicked clicked,
                                std::vector<Action>* actions) {
    EggView egg;
    egg.Show();
    egg.Toast(ToastData());
    egg.Advance(entered_ms);
    EXPECT_TRUE(egg.ClickCentreOf(clicked == kLink ? static_cast<QWidget*>(egg.link())
                                                   : egg.picture()));
    egg.Pendant(Map({{"img_path", ""}}));
    egg.Advance(500);
    EggView::DeleteLaterNow();
    *actions = egg.actions;
    return egg.frame()->grab().toImage();
  };
  std::vector<Action> entered_actions;
  const QImage entered = pendant_after(500, kPicture, &entered_actions);
  ASSERT_EQ(entered_actions.size(), 3u);
  // The link shows only once the opening bubble has uncovered it.
  const struct {
    int ms;
    Clicked clicked;
  } cases[] = {{0, kPicture}, {250, kPicture}, {490, kLink}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + (c.clicked == kLink ? " ms, link" : " ms, picture"));
    std::vector<Action> actions;
    EXPECT_TRUE(pendant_after(c.ms, c.clicked, &actions) == entered);
    // The toast's end went out before the click.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].id, kActionAnimationDidEnd);
    EXPECT_EQ(actions[0].type, 1);
    EXPECT_EQ(actions[1].id, kActionOpenAdvertisements);
    EXPECT_EQ(actions[1].type, c.clicked == kLink ? 1 : 2);
    EXPECT_EQ(actions[2].id, kActionAnimationDidEnd);
    EXPECT_EQ(actions[2].type, 2);
  }
}

TEST(EasterEggViewMotionTest, ClicksByPositionReachTheViewModel) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  // During the entry animation the picture is the toast's.
  ASSERT_TRUE(egg.ClickCentreOf(egg.picture()));
  egg.Advance(500);
  ASSERT_TRUE(egg.ClickCentreOf(egg.link()));
  // The picture covers the bubble's left end and the content's lead.
  ASSERT_TRUE(egg.ClickAt(QPoint(30, 48)));
  // Outside every widget: nothing.
  EXPECT_FALSE(egg.ClickAt(QPoint(egg.frame()->width() + 5, 48)));
  ASSERT_TRUE(egg.ClickCentreOf(egg.content()));

  egg.Pendant(Map({{"img_path", ""}}));
  egg.Advance(100);
  ASSERT_TRUE(egg.ClickCentreOf(egg.picture()));
  egg.Advance(400);

  ASSERT_TRUE(egg.ClickCentreOf(egg.close()));
  EXPECT_FALSE(egg.frame()->isVisible());
  EXPECT_TRUE(egg.host().HasLog(6, "click close button: 2"));

  struct Expected {
    int id;
    int32_t type;
  };
  // The click during the entry ends it first.
  const Expected expected[] = {
      {kActionAnimationDidEnd, 1}, {kActionOpenAdvertisements, 2},
      {kActionOpenAdvertisements, 1}, {kActionOpenAdvertisements, 2},
      {kActionOpenAdvertisements, 3}, {kActionAnimationDidEnd, 2},
      {kActionClickClose, 2},
  };
  ASSERT_EQ(egg.actions.size(), std::size(expected));
  for (size_t i = 0; i < egg.actions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(egg.actions[i].id, expected[i].id);
    EXPECT_EQ(egg.actions[i].type, expected[i].type);
  }
  // The frame was hidden before the close went out.
  EXPECT_FALSE(egg.actions.back().frame_visible);
  EXPECT_TRUE(egg.host().HasLog(6, "click to collect coupons"));
  EXPECT_TRUE(egg.host().HasLog(6, "toast image click"));
  EXPECT_TRUE(egg.host().HasLog(6, "pendant image click"));
}

// A movie on a hidden frame would go on decoding unseen: a hide value and a
// close click stop the picture's movie, also the toast's movie that still
// plays under the pendant's picture until its next frame. The groups run on
// (a hide ends only the toast's entry), and the next toast plays its movie.
TEST(EasterEggViewMotionTest, HideAndCloseStopThePicturesMovie) {
  QTemporaryDir dir;
  const QString gif = dir.filePath("moving.gif");
  ASSERT_TRUE(kit_test::WriteBytes(gif, kit_test::Gif(4)));
  Variant toast = ToastData();
  toast.Set("animation_img_path", gif.toStdString());
  toast.Set("animation_img_fmt", 3);
  enum Ends { kHideValue, kCloseClick };
  const struct {
    const char* name;
    bool pendant;
    Ends ends;
    int groups_after;
  } cases[] = {
      {"toast, hide value", false, kHideValue, 0},
      {"toast, close click", false, kCloseClick, 1},
      {"pendant, hide value", true, kHideValue, 1},
      {"pendant, close click", true, kCloseClick, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EggView egg;
    egg.Show();
    egg.Toast(toast);
    egg.Advance(100);
    const QPointer<QMovie> movie = egg.picture()->animation_movie();
    ASSERT_TRUE(movie);
    if (c.pendant) {
      egg.Advance(400);
      egg.Pendant(Map({{"img_path", ""}}));
      egg.Advance(100);
      ASSERT_EQ(egg.picture()->movie(), nullptr);
    }
    ASSERT_EQ(movie->state(), QMovie::Running);
    if (c.ends == kHideValue) {
      egg.HideValue();
    } else {
      ASSERT_TRUE(egg.ClickCentreOf(egg.close()));
    }
    EXPECT_FALSE(egg.frame()->isVisible());
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    EXPECT_FALSE(egg.picture()->isAnimationRunning());
    EXPECT_EQ(RunningGroups(egg), c.groups_after);

    egg.Toast(toast);
    EXPECT_TRUE(egg.picture()->isAnimationRunning());
  }
}

TEST(EasterEggViewMotionTest, ValuesWithoutAFrameOrForAReleasedViewAreDropped) {
  {
    SCOPED_TRACE("bound before the frame exists");
    EggView egg;
    const int widgets_before = QApplication::allWidgets().size();
    egg.Bind();
    egg.Toast(ToastData());
    egg.Pendant(Map({{"img_path", ""}}));
    egg.HideValue();
    EXPECT_EQ(QApplication::allWidgets().size(), widgets_before);
    EXPECT_EQ(egg.host().CountLogs("egg view has no frame"), 3u);
    EXPECT_FALSE(egg.host().HasLog("toast info: "));
  }
  {
    SCOPED_TRACE("the lifecycle detector is gone");
    EggView egg;
    egg.Show();
    auto* detector = new QObject;
    egg.qt_view()->SetLifecycleDetector(detector);
    egg.Toast(ToastData());
    EXPECT_TRUE(egg.frame()->isVisible());
    egg.Advance(500);
    delete detector;
    egg.HideValue();
    egg.Pendant(Map({{"img_path", ""}}));
    EXPECT_TRUE(egg.frame()->isVisible());
    EXPECT_EQ(egg.host().CountLogs("self is released"), 2u);
    EXPECT_TRUE(egg.host().HasLog(1, "self is released"));
    EXPECT_FALSE(egg.host().HasLog("pendant info: "));
  }
  {
    SCOPED_TRACE("no view model: the click is logged, nothing is sent");
    EggView egg;
    egg.Build();
    egg.frame()->show();
    ASSERT_TRUE(egg.ClickCentreOf(egg.close()));
    EXPECT_FALSE(egg.frame()->isVisible());
    EXPECT_TRUE(egg.host().HasLog(6, "click close button: 1"));
    EXPECT_TRUE(egg.actions.empty());
  }
}

TEST(EasterEggViewMotionTest, TakenDownMidAnimationLeavesNothingBehind) {
  EggView egg;
  const int widgets_before = QApplication::allWidgets().size();
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(500);
  egg.Pendant(Map({{"img_path", ""}}));
  egg.Advance(100);
  QPointer<QWidget> frame = egg.frame();
  QPointer<QWidget> close = egg.close();
  const size_t actions = egg.actions.size();

  // Disposed: the frame is still there, but its clicks and the running
  // collapse no longer reach the view model.
  egg.view()->Dispose();
  ASSERT_TRUE(egg.ClickCentreOf(close));
  egg.Advance(400);
  EXPECT_EQ(egg.actions.size(), actions);
  egg.view()->DestroyFrame();
  EXPECT_TRUE(frame.isNull());
  std::weak_ptr<AppBaseView> weak = egg.view();
  egg.view().reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(QApplication::allWidgets().size(), widgets_before);

  // The view model outlives its view: its values reach nothing.
  egg.host().ClearLogs();
  egg.Toast(ToastData());
  egg.Pendant(Map({{"img_path", ""}}));
  egg.HideValue();
  egg.Advance(600);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets_before);
  EXPECT_EQ(egg.actions.size(), actions);
  EXPECT_FALSE(egg.host().HasLog("toast info: "));
}

TEST(EasterEggViewMotionTest, AFrameGoneUnderARunningAnimationIsNotTouched) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(100);
  egg.Pendant(Map({{"img_path", ""}}));
  egg.Advance(100);
  egg.view()->DestroyFrame();
  ASSERT_EQ(egg.frame(), nullptr);
  // The collapse runs out on widgets that are gone; values find no frame.
  egg.Advance(500);
  egg.Toast(ToastData());
  egg.Pendant(Map({{"img_path", ""}}));
  egg.Advance(500);
  EXPECT_EQ(RunningGroups(egg), 0);
  EXPECT_EQ(egg.host().CountLogs("egg view has no frame"), 2u);
}

TEST(EasterEggViewMotionTest, AViewBoundAgainShowsNothingOld) {
  EggView egg;
  egg.Show();
  egg.Toast(ToastData());
  egg.Advance(500);
  egg.Pendant(Map({{"img_path", ""}}));
  egg.Advance(500);
  egg.HideValue();
  egg.TakeDown();
  const size_t actions = egg.actions.size();

  // The host builds a new view for the same view model, which still holds
  // the toast and pendant values of the egg that was hidden.
  egg.view() = advertisements::MakeEasterEggExtensionView();
  egg.Show();
  EXPECT_FALSE(egg.frame()->isVisible());
  EXPECT_EQ(egg.content()->text(), "");
  egg.Advance(600);
  EXPECT_EQ(egg.actions.size(), actions);

  // The next egg is shown as usual.
  egg.Toast(ToastData("Next", "Go"));
  EXPECT_TRUE(egg.frame()->isVisible());
  EXPECT_EQ(egg.content()->text(), "Next");
}

}  // namespace
}  // namespace egg_view_test
