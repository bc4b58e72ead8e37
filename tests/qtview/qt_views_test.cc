// The module's two Qt views as the host receives them from their factories.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "advertisements/module/qt_ui_registration.h"
#include "qtkit/app_base_ui_view.h"

namespace advertisements {
namespace {

TEST(QtViewsTest, MadeWithoutWidgetsAndBuiltIntoTheHostsContainer) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<AppBaseView>()> make;
    // The frame and what the view builds into it (-1: not counted here).
    int widgets;
  };
  const Case cases[] = {
      {"easter egg", MakeEasterEggExtensionView, 8},
      {"waiting-room media", MakeWaitingRoomMediaExtensionView, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget container;
    const int widgets_before = QApplication::allWidgets().size();
    std::shared_ptr<AppBaseView> view = c.make();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets_before);
    AppBaseUIView<QWidget>* ui = view->AsUIView();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->frame(), nullptr);

    EXPECT_TRUE(ui->Build({}, &container, nullptr, false));
    QWidget* frame = ui->frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &container);
    const int built = QApplication::allWidgets().size();
    if (c.widgets >= 0) {
      EXPECT_EQ(built, widgets_before + c.widgets);
    }
    // Built once: a second call makes nothing.
    EXPECT_EQ(ui->CreateFrame(&container, nullptr), frame);
    EXPECT_EQ(QApplication::allWidgets().size(), built);
  }
}

}  // namespace
}  // namespace advertisements
