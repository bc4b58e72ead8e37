// The waiting-room advertisement on screen, as the host shows it: the
// backend's answer cached, the contribution shown in the waiting-room
// container with the module's media view, and what the view drew, sent to
// its view model and passed to its video page, read from the host's
// widgets and recorders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/module/advertisements_module.h"
#include "advertisements/module/qt_ui_registration.h"
#include "advertisements/waiting_room/util.h"
#include "advertisements/waiting_room/wait_room_ad_view_model.h"
#include "advertisements/waiting_room/waiting_room_media_extension_view.h"
#include "base/json/json_value.h"
#include "base/variant/variant.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "host/base/scope_control.h"
#include "host/common/ability_config_control.h"
#include "host/common/common_utils_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/common/ui_state_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/runtime_hooks.h"
#include "host/framework/view_model_control.h"
#include "host/qtkit/qtkit_control.h"
#include "host/qtkit/web_view_control.h"
#include "host/qtkit/widget_kit_control.h"
#include "host/testing/container_helper.h"
#include "host/testing/fake_host.h"
#include "host/testing/fake_meeting.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/gui_application.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/material_fixture.h"
#include "qtkit/app_base_qt_view.h"
#include "qtkit/app_base_ui_view.h"
#include "tests/module/waiting_room_test_support.h"
#include "tests/qtview/hostile_pictures.h"
#include "tests/qtview/kit_test_support.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using testing::kHostThemeModel;
using host::qtkit::WebViewEvent;
using host::testing::BackendReply;
using host::testing::FixtureBackend;

constexpr char kErrorText[] = "No video";
constexpr char kLogoText[] = "Ad";
constexpr char kMaskGroup[] = "operating_activitie";
constexpr char kMaskKey[] = "operating_activities_dark_mode_mask_color";

QByteArray Png(const QColor& color) {
  QImage image(16, 9, QImage::Format_ARGB32);
  image.fill(color);
  QTemporaryDir dir;
  const QString path = dir.filePath("p.png");
  image.save(path, "PNG");
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// The widgets of the view's tree, found as the host sees them under the
// frame it gave.
struct Screen {
  QWidget* root = nullptr;
  QWidget* image = nullptr;
  QWidget* web_container = nullptr;
  QWidget* pill = nullptr;
  QLabel* logo = nullptr;
  QPushButton* close = nullptr;
  QPushButton* link = nullptr;
  QLabel* error = nullptr;
  QWidget* mask = nullptr;
};

// Turns the event loop until done() or timeout_ms passed; the loopback
// server answers on this thread.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// Lets whatever is on its way arrive.
void Settle() {
  PumpUntil([] { return false; }, 100);
}

// Shown as far as the view is concerned: not hidden by it.
bool Shown(const QWidget* widget) { return widget && !widget->isHidden(); }

Screen Read(QWidget* frame) {
  Screen s;
  s.root = frame ? frame->findChild<QWidget*>("AdWidget") : nullptr;
  if (!s.root) return s;
  s.image = s.root->findChild<QWidget*>("QtImageView");
  if (QWidget* page = s.root->findChild<QWidget*>("WebviewFrame"))
    s.web_container = page->parentWidget();
  for (QWidget* child : s.root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->testAttribute(Qt::WA_TransparentForMouseEvents)) s.mask = child;
    if (auto* button = qobject_cast<QPushButton*>(child)) s.link = button;
    if (auto* label = qobject_cast<QLabel*>(child)) s.error = label;
    if (child->size() == QSize(53, 18)) s.pill = child;
  }
  if (s.pill) {
    s.close = s.pill->findChild<QPushButton*>();
    const auto labels = s.pill->findChildren<QLabel*>();
    if (!labels.isEmpty()) s.logo = labels.first();
  }
  return s;
}

class WaitingRoomMediaViewTest : public testing::WaitingRoomTest {
 public:
  // The media page on the loopback server.
  void UseServedMediaPage(const std::string& path = "/video") {
    SetWaitingRoomMediaUrl(server_->Url(path));
  }

 protected:
  void SetUp() override {
    SetUpWaitingRoomHost(kErrorText, kLogoText, "Details");
    vm_observer_ = host::AddViewModelObserver([this](const host::ViewModelOutput& out) {
      if (out.kind == host::ViewModelOutput::Kind::kAction &&
          out.view_model_type == kWaitRoomAdViewModelType)
        actions_.push_back(out.id);
    });
    web_observer_ = host::qtkit::AddWebViewObserver(
        [this](const WebViewEvent& e) { web_.push_back(e); });
    image_observer_ = host::qtkit::AddImageLoadObserver(
        [this](const host::qtkit::ImageLoad& l) { images_.push_back(l); });
    server_ = std::make_unique<host::testing::LoopbackHttpServer>();
    ASSERT_TRUE(server_->is_listening());
    server_->Serve("/p.png", Png(Qt::red).toStdString());
    server_->Serve("/video", "<html><body><p>Playing</p></body></html>");

    StartModule();
  }

  void TearDown() override {
    shown_.reset();
    host::RemoveViewModelObserver(vm_observer_);
    host::qtkit::RemoveWebViewObserver(web_observer_);
    host::qtkit::RemoveImageLoadObserver(image_observer_);
    StopModule();
  }

  // The backend's answer for the waiting room with these items.
  void Cache(const std::vector<std::pair<std::string, std::string>>& items) {
    JsonValue object = JsonValue::Object();
    for (const auto& [key, value] : items) object.Set(key, value);
    JsonValue config = JsonValue::Object();
    config.Set("items", object);
    JsonValue data = JsonValue::Object();
    data.Set("bm_id", 40);
    data.Set("banner_id", 7);
    data.Set("waiting_room_config", config);
    backend_.QueueReply(host::testing::kMaterialDataPath, BackendReply::Success(data));
    // A filled cache holds a new query back.
    model_->Call(kInvokeCallFunClearCacheWaitRoomAdInfo, nullptr, nullptr);
    ASSERT_TRUE(model_->Call(kInvokeCallFunQueryWaitRoomAdInfo, nullptr, nullptr));
    FixtureBackend::Pump();
  }
  void CachePicture(const std::string& picture, const std::string& type = "0") {
    Cache({{"waiting_room_ad_type", type},
           {"waiting_room_picture_material", picture},
           {"is_need_ad_logo", "1"},
           {"waiting_room_link", "Details"},
           {"waiting_room_link_color", "#00FF00"}});
  }
  void CacheVideo(const std::string& video = "https://cdn.zorvan.test/v.mp4") {
    Cache({{"waiting_room_ad_type", "1"},
           {"waiting_room_video_material", video},
           {"is_need_ad_logo", "1"},
           {"waiting_room_link", "Details"}});
  }
  void Show() {
    host::testing::Contribution contribution;
    contribution.point = kWaitingRoomContainerPoint;
    contribution.extension_id = kWaitRoomExtensionId;
    host::testing::ContainerHelper container(runtime_);
    std::string error;
    shown_ = container.Show(contribution, nullptr, &error);
    ASSERT_NE(shown_, nullptr) << error;
    shown_->SyncVisibility();
  }
  Screen Now() const { return Read(shown_ ? shown_->frame() : nullptr); }
  // The local user joins the meeting: the view model resets the media.
  void JoinTheMeeting() {
    host::testing::MeetingJoin join;
    join.meeting_id = 9001;
    ASSERT_EQ(host::testing::JoinMeeting(host_, join), "");
  }

  // Turns the event loop until the newest web view's load has reached it;
  // the host then follows the contribution's visibility.
  void WaitForPage() {
    ASSERT_TRUE(PumpUntil([] { return !host::qtkit::WebLoadRunning(); }));
    FixtureBackend::Pump();
    if (shown_) shown_->SyncVisibility();
  }

  std::vector<std::string> PlayStates() const {
    std::vector<std::string> out;
    for (const auto& e : web_) {
      if (e.kind != WebViewEvent::kExternalAction) continue;
      EXPECT_EQ(e.plugin, "UIPlugin");
      EXPECT_EQ(e.action, kUiPluginPlayStateAction);
      out.push_back(e.payload.GetString("state", "?"));
    }
    return out;
  }
  std::vector<std::string> LoadsStarted() const {
    std::vector<std::string> out;
    for (const auto& e : web_)
      if (e.kind == WebViewEvent::kLoadStarted) out.push_back(e.url);
    return out;
  }
  int ActionCount(int action) const {
    int n = 0;
    for (int a : actions_) n += a == action ? 1 : 0;
    return n;
  }
  void Clear() {
    actions_.clear();
    web_.clear();
    images_.clear();
    host_.ClearLogs();
  }

  // Made once the application is there: its sockets need the event loop.
  std::unique_ptr<host::testing::LoopbackHttpServer> server_;
  std::unique_ptr<host::testing::ShownContribution> shown_;
  std::vector<int> actions_;
  std::vector<WebViewEvent> web_;
  std::vector<host::qtkit::ImageLoad> images_;
  int vm_observer_ = 0;
  int web_observer_ = 0;
  int image_observer_ = 0;
};

// The picture ------------------------------------------------------------------

TEST_F(WaitingRoomMediaViewTest, PictureShowsWithCornerMarkLinkAndMaskOnTop) {
  const std::string picture = server_->Url("/p.png");
  CachePicture(picture);
  Show();
  Screen s = Now();
  ASSERT_NE(s.root, nullptr);
  EXPECT_EQ(s.root->size(), QSize(448, 252));
  ASSERT_NE(s.image, nullptr);
  EXPECT_TRUE(Shown(s.image));
  EXPECT_EQ(s.image->size(), QSize(448, 252));
  EXPECT_EQ(s.web_container, nullptr);
  // Shown at once: the picture counts as shown when it is asked for.
  EXPECT_EQ(actions_, std::vector<int>{kActionAdvertisementShown});
  EXPECT_TRUE(shown_->visible());

  ASSERT_NE(s.pill, nullptr);
  EXPECT_TRUE(Shown(s.pill));
  EXPECT_EQ(s.pill->pos(), QPoint(383, 12));
  EXPECT_EQ(s.logo->text(), kLogoText);
  ASSERT_NE(s.link, nullptr);
  EXPECT_TRUE(Shown(s.link));
  EXPECT_EQ(s.link->pos(), QPoint(337, 206));
  EXPECT_EQ(s.link->text(), "Details");
  EXPECT_EQ(s.link->objectName(), "WaitRoomAdCheckWidget");
  // The button keeps its own style; the link colour comes after it.
  EXPECT_TRUE(s.link->styleSheet().startsWith("QPushButton {color: rgba(255, 255, 255, 1);"));
  EXPECT_TRUE(s.link->styleSheet().endsWith("#WaitRoomAdCheckWidget{color:#ff00ff00;}"));
  const auto monitored = host::qtkit::MonitoredWidgets();
  EXPECT_NE(std::find(monitored.begin(), monitored.end(), s.pill), monitored.end());
  // The mask lies over everything and lets clicks through.
  EXPECT_EQ(s.root->children().last(), s.mask);
  EXPECT_EQ(s.mask->geometry(), QRect(0, 0, 448, 252));
  EXPECT_EQ(host::qtkit::FindWidgetAt("AdWidget", QPoint(340, 210)), s.link);

  // The picture arrives from the loopback server.
  ASSERT_TRUE(PumpUntil([this] { return !images_.empty(); }));
  ASSERT_EQ(images_.size(), 1u);
  EXPECT_EQ(images_[0].source, picture);
  EXPECT_TRUE(images_[0].ok);
  EXPECT_EQ(s.image->grab().toImage().pixelColor(224, 126), QColor(Qt::red));
  EXPECT_FALSE(Shown(s.error));
}

// No window shows more than a thousand units of a text, and laying out or
// painting more costs on every step.
TEST_F(WaitingRoomMediaViewTest, ALinkTextOfAMegabyteIsShownCutAtAThousandUnits) {
  Cache({{"waiting_room_ad_type", "0"},
         {"waiting_room_picture_material", server_->Url("/p.png")},
         {"is_need_ad_logo", "1"},
         {"waiting_room_link", std::string(1 << 20, 'w')}});
  Show();
  const Screen s = Now();
  ASSERT_NE(s.link, nullptr);
  EXPECT_EQ(s.link->text(), QString(1000, 'w'));
}

// The view's "shown" goes out while the view model still publishes, before
// the exposure; the exposure follows at its answer.
TEST_F(WaitingRoomMediaViewTest, APictureTellsTheBackendItWasShownThenExposed) {
  CachePicture(server_->Url("/p.png"));
  Show();
  EXPECT_EQ(NoticeEventTypes(), std::vector<int64_t>{2});
  FixtureBackend::Pump();
  EXPECT_EQ(NoticeEventTypes(), (std::vector<int64_t>{2, 1}));
}

TEST_F(WaitingRoomMediaViewTest, ClicksReachTheViewModelAndThePage) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  WaitForPage();
  Screen s = Now();
  ASSERT_TRUE(Shown(s.link));
  EXPECT_EQ(s.link->pos(), QPoint(337, 174));
  Clear();
  ASSERT_TRUE(host::qtkit::ClickWidgetAt(s.link, QPoint(10, 10)));
  EXPECT_EQ(actions_, std::vector<int>{kActionCheckAdvertisementInfo});
  EXPECT_TRUE(PlayStates().empty());

  // The close button pauses the page after the close.
  Clear();
  QPoint local;
  QWidget* target = host::qtkit::FindWidgetAt("AdWidget", QPoint(424, 21), &local);
  ASSERT_EQ(target, s.close);
  ASSERT_TRUE(host::qtkit::ClickWidgetAt(target, local));
  EXPECT_EQ(actions_, std::vector<int>{kActionCloseAdvertisement});
  EXPECT_EQ(PlayStates(), std::vector<std::string>{"1"});
  shown_->SyncVisibility();
  EXPECT_FALSE(shown_->frame()->isVisible());
}

TEST_F(WaitingRoomMediaViewTest, PictureCloseSendsNoPlayState) {
  CachePicture(server_->Url("/p.png"));
  Show();
  Clear();
  ASSERT_TRUE(host::qtkit::ClickWidgetAt(Now().close, QPoint(4, 4)));
  EXPECT_EQ(actions_, std::vector<int>{kActionCloseAdvertisement});
  EXPECT_TRUE(PlayStates().empty());
}

// The video page ------------------------------------------------------------

TEST_F(WaitingRoomMediaViewTest, VideoPageLoadsBorderlessAndCountsAsShownWhenLoaded) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  Screen s = Now();
  ASSERT_NE(s.web_container, nullptr);
  EXPECT_EQ(s.web_container->size(), QSize(448, 252));
  EXPECT_TRUE(Shown(s.web_container));
  EXPECT_FALSE(Shown(s.image));
  EXPECT_EQ(s.root->findChild<QWidget*>("WebviewToolbar"), nullptr);
  EXPECT_EQ(s.root->findChild<QWidget*>("WebviewProgress"), nullptr);
  EXPECT_EQ(s.root->findChild<QWidget*>("WebviewTopLine"), nullptr);
  ASSERT_EQ(LoadsStarted().size(), 1u);
  EXPECT_EQ(LoadsStarted()[0], server_->Url("/video") +
                                   "?url=https%3A%2F%2Fcdn.zorvan.test%2Fv.mp4?id=40&task_id=7");
  // Nothing counts before the page says how it went.
  EXPECT_TRUE(actions_.empty());
  EXPECT_FALSE(shown_->visible());

  WaitForPage();
  EXPECT_EQ(actions_, std::vector<int>{kActionAdvertisementShown});
  EXPECT_TRUE(shown_->visible());
  EXPECT_EQ(host::qtkit::WebPageText(host::qtkit::CurrentWebView()), "Playing");
  EXPECT_EQ(Now().pill->pos(), QPoint(383, 12));

  // The page's own "loaded" event counts again; other events and codes,
  // and events of the wrong kind, count for nothing.
  Variant loaded = Variant::EmptyMap();
  loaded.Set("event", 4006);
  ASSERT_TRUE(host::qtkit::PostWebPageEvent(loaded));
  EXPECT_EQ(ActionCount(kActionAdvertisementShown), 2);
  Variant other = Variant::EmptyMap();
  other.Set("event", 4005);
  Variant as_text = Variant::EmptyMap();
  as_text.Set("event", "4006");
  for (const Variant& event : {other, as_text, Variant("4006"), Variant::EmptyMap()})
    ASSERT_TRUE(host::qtkit::PostWebPageEvent(event));
  ASSERT_TRUE(host::qtkit::PostWebPageEventWithoutPayload());
  ASSERT_TRUE(host::qtkit::SettleWebLoad(2));
  EXPECT_EQ(ActionCount(kActionAdvertisementShown), 2);
}

TEST_F(WaitingRoomMediaViewTest, FailedPageLeavesTheFailurePictureAndTheErrorText) {
  struct Case {
    const char* name;
    std::function<void(WaitingRoomMediaViewTest*)> fail;
  };
  const Case cases[] = {
      // The default media host is one the host refuses at once.
      {"refused host", [](WaitingRoomMediaViewTest*) {}},
      {"page missing",
       [](WaitingRoomMediaViewTest* t) { t->UseServedMediaPage("/none"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fail(this);
    CacheVideo();
    Show();
    EXPECT_TRUE(actions_.empty());
    WaitForPage();
    Screen s = Now();
    EXPECT_FALSE(Shown(s.web_container));
    EXPECT_TRUE(Shown(s.image));
    ASSERT_FALSE(images_.empty());
    EXPECT_EQ(images_.back().source, ":/images/ad_load_failed");
    EXPECT_TRUE(images_.back().ok);
    EXPECT_EQ(s.pill->pos(), QPoint(373, 12));
    EXPECT_TRUE(Shown(s.pill));
    EXPECT_FALSE(Shown(s.link));
    EXPECT_TRUE(Shown(s.error));
    EXPECT_EQ(s.error->text(), kErrorText);
    EXPECT_EQ(s.error->pos(), QPoint(170, 184));
    // The failure picture counts as shown and makes the contribution visible.
    EXPECT_EQ(actions_, std::vector<int>{kActionAdvertisementShown});
    EXPECT_TRUE(shown_->visible());
    shown_->Hide();
    shown_.reset();
    Clear();
  }
}

// What the UI data says --------------------------------------------------------

TEST_F(WaitingRoomMediaViewTest, AdTypeTextAndMissingMaterialDecideTheMedia) {
  const QPoint kFresh(-1, -1);
  struct Case {
    const char* type;
    const char* picture;
    const char* video;
    bool web_view;
    bool image_shown;
    int shown_actions;
    bool failure_picture;
    QPoint link;  // kFresh: where a fresh view has it
  };
  const Case cases[] = {
      // Integer part of a number; anything else reads as 0.
      {"1.9", "", "https://cdn.zorvan.test/v.mp4", true, false, 0, false, {337, 174}},
      {"abc", "/p.png", "", false, true, 1, false, {337, 206}},
      {"", "/p.png", "", false, true, 1, false, {337, 206}},
      // Neither picture nor video: no media and no shown action, but the link.
      {"2", "/p.png", "https://cdn.zorvan.test/v.mp4", false, false, 0, false, kFresh},
      // An empty picture fails at once and still counts twice as shown.
      {"0", "", "", false, true, 2, true, {337, 206}},
      // An empty video fails at once and counts once.
      {"1", "", "", true, true, 1, true, {337, 174}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type \"") + c.type + "\" picture \"" + c.picture + "\"");
    Cache({{"waiting_room_ad_type", c.type},
           {"waiting_room_picture_material",
            *c.picture ? server_->Url(c.picture) : std::string()},
           {"waiting_room_video_material", c.video},
           {"waiting_room_link", "Details"}});
    Show();
    Screen s = Now();
    EXPECT_EQ(s.web_container != nullptr, c.web_view);
    EXPECT_EQ(Shown(s.image), c.image_shown);
    EXPECT_EQ(ActionCount(kActionAdvertisementShown), c.shown_actions);
    EXPECT_EQ(Shown(s.error), c.failure_picture);
    const bool failed_image =
        !images_.empty() && images_.back().source == ":/images/ad_load_failed";
    EXPECT_EQ(failed_image, c.failure_picture);
    // Without a corner mark only the failure state shows the close button.
    EXPECT_EQ(Shown(s.pill), c.failure_picture);
    if (c.failure_picture) {
      EXPECT_EQ(s.pill->pos(), QPoint(373, 12));
    }
    // The link follows the failure layout, which is drawn first.
    EXPECT_TRUE(Shown(s.link));
    if (c.link != kFresh) {
      EXPECT_EQ(s.link->pos(), c.link);
    }
    EXPECT_EQ(s.root->children().last(), s.mask);
    shown_->Hide();
    shown_.reset();
    Clear();
  }
}

TEST_F(WaitingRoomMediaViewTest, APictureThatIsMissingOrNoImageShowsNothingAndStaysUp) {
  server_->Serve("/text.png", "not a picture");
  for (const char* path : {"/missing.png", "/text.png"}) {
    SCOPED_TRACE(path);
    CachePicture(server_->Url(path));
    Show();
    ASSERT_TRUE(PumpUntil([this] { return !images_.empty(); }));
    EXPECT_FALSE(images_.back().ok);
    Screen s = Now();
    EXPECT_TRUE(Shown(s.image));
    EXPECT_FALSE(Shown(s.error));
    EXPECT_EQ(actions_, std::vector<int>{kActionAdvertisementShown});
    shown_->Hide();
    shown_.reset();
    Clear();
  }
}

// A package's picture is a file the package put on this machine: it is read
// by its content as a PNG, JPEG or GIF only. Anything else, a named pipe
// included, shows nothing, as an unreadable picture does, and nothing of
// what it names is read, waited on, decoded or drawn.
TEST_F(WaitingRoomMediaViewTest, APackagePictureIsReadByItsContentAsPngJpegOrGifOnly) {
  QTemporaryDir package;
  std::vector<hostile::Picture> pictures;
  ASSERT_NO_FATAL_FAILURE(hostile::Write(package.path(), &pictures));
  ASSERT_TRUE(host::dynres::PreparePackage("wr-pkg", package.path().toStdString()));
  for (const hostile::Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    ASSERT_TRUE(kit_test::WriteBytes(package.filePath("waiting_room_config.json"),
                                     R"({"res_waiting_room_picture_material":")" +
                                         QFileInfo(picture.path).fileName().toUtf8() + "\"}"));
    Cache({{"waiting_room_material_id", "wr-pkg"},
           {"waiting_room_ad_type", "0"},
           {"is_need_ad_logo", "1"}});
    FixtureBackend::Pump();
    Show();
    ASSERT_FALSE(images_.empty());
    const Screen s = Now();
    EXPECT_TRUE(Shown(s.image));
    if (picture.pipe) {
      // No file of the package: the failure picture.
      EXPECT_EQ(images_.back().source, ":/images/ad_load_failed");
      EXPECT_TRUE(Shown(s.error));
    } else {
      EXPECT_EQ(images_.back().source, picture.path.toStdString());
      EXPECT_EQ(images_.back().ok, picture.kind != hostile::Kind::kRefused);
      EXPECT_FALSE(Shown(s.error));
    }
    EXPECT_FALSE(hostile::Holds(s.image->grab().toImage(), hostile::kLocalColour));
    shown_->Hide();
    shown_.reset();
    Clear();
  }
}

// The answer's picture comes from the backend: a file or path of this
// machine is never opened, even one holding a picture; the failure
// picture shows instead.
TEST_F(WaitingRoomMediaViewTest, AnAnswerPictureOfThisMachineShowsTheFailurePicture) {
  QTemporaryDir dir;
  QFile file(dir.filePath("local.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Png(Qt::red));
  file.close();
  const std::string local = file.fileName().toStdString();
  for (const std::string& picture : {std::string("file:///etc/passwd"),
                                     std::string("/etc/hostname"), local, "file://" + local}) {
    SCOPED_TRACE(picture);
    CachePicture(picture);
    Show();
    Screen s = Now();
    ASSERT_FALSE(images_.empty());
    for (const host::qtkit::ImageLoad& load : images_)
      EXPECT_EQ(load.source, ":/images/ad_load_failed");
    EXPECT_TRUE(Shown(s.image));
    EXPECT_TRUE(Shown(s.error));
    shown_->Hide();
    shown_.reset();
    Clear();
  }
}

TEST_F(WaitingRoomMediaViewTest, AGoodPictureAfterAFailureHidesTheErrorText) {
  CachePicture("");
  Show();
  ASSERT_TRUE(Shown(Now().error));
  Clear();
  CachePicture(server_->Url("/p.png"));
  Screen s = Now();
  EXPECT_FALSE(Shown(s.error));
  EXPECT_TRUE(Shown(s.image));
  EXPECT_EQ(s.pill->pos(), QPoint(383, 12));
  EXPECT_TRUE(Shown(s.link));
  EXPECT_EQ(actions_, std::vector<int>{kActionAdvertisementShown});
}

TEST_F(WaitingRoomMediaViewTest, MaskTakesOnlyAColourElseTheThemeToken) {
  host::ui_state::SetAppThemeType(host::ui_state::kThemeDark);
  CachePicture(server_->Url("/p.png"));
  Show();
  QWidget* mask = Now().mask;
  EXPECT_EQ(mask->styleSheet(), "background: #0D000000;");
  const struct {
    Variant configured;
    const char* sheet;
  } cases[] = {
      {Variant("#33000000"), "background: #33000000;"},
      {Variant("red; image: url(/x)"), "background: zv_color_alpha_secondary_0005;"},
      {Variant("blue"), "background: blue;"},
  };
  for (const auto& c : cases) {
    host_.SetConfig(kMaskGroup, kMaskKey, c.configured);
    host::ability_config::Notify(kMaskGroup, kMaskKey);
    EXPECT_EQ(mask->styleSheet(), c.sheet);
  }
  host::ui_state::SetAppThemeType(host::ui_state::kThemeLight);
  host_.Model(kHostThemeModel).FireWithoutPayload(0);
  EXPECT_EQ(mask->styleSheet(), "background: #00000000;");
}

TEST_F(WaitingRoomMediaViewTest, TheMaskWithoutAColourTintsThePictureInEitherTheme) {
  host::ui_state::SetAppThemeType(host::ui_state::kThemeDark);
  CachePicture(server_->Url("/p.png"));
  Show();
  ASSERT_TRUE(PumpUntil([this] { return !images_.empty(); }));
  host_.SetConfig(kMaskGroup, kMaskKey, Variant("no colour"));
  host::ability_config::Notify(kMaskGroup, kMaskKey);
  QWidget* root = Now().root;
  ASSERT_EQ(Now().mask->styleSheet(), "background: zv_color_alpha_secondary_0005;");
  auto tinted = [](QRgb tint) {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::red);
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), QColor::fromRgba(tint));
    painter.end();
    return pixel.pixelColor(0, 0);
  };
  // The dark theme's 5 % white; then the light theme's 5 % black, with the
  // sheet as it was.
  EXPECT_EQ(root->grab().toImage().pixelColor(224, 126), tinted(0x0DFFFFFFu));
  host::ui_state::SetAppThemeType(host::ui_state::kThemeLight);
  EXPECT_EQ(root->grab().toImage().pixelColor(224, 126), tinted(0x0D000000u));
}

TEST_F(WaitingRoomMediaViewTest, AnUpdateThatChangesNoSheetLeavesTheWidgetsAsStyled) {
  host::ui_state::SetAppThemeType(host::ui_state::kThemeDark);
  CachePicture(server_->Url("/p.png"));
  Show();
  const Screen screen = Now();
  ASSERT_TRUE(Shown(screen.link));
  const QString link_sheet = screen.link->styleSheet();
  kit_test::StyleChanges link(screen.link);
  kit_test::StyleChanges mask(screen.mask);

  CachePicture(server_->Url("/p.png"));
  host_.SetConfig(kMaskGroup, kMaskKey, Variant("#33000000"));
  host::ability_config::Notify(kMaskGroup, kMaskKey);
  host::ability_config::Notify(kMaskGroup, kMaskKey);
  EXPECT_EQ(link.count(), 0);
  EXPECT_EQ(mask.count(), 1);
  EXPECT_EQ(screen.link->styleSheet(), link_sheet);
  EXPECT_EQ(screen.mask->styleSheet(), "background: #33000000;");

  // Another link colour is styled at once.
  Cache({{"waiting_room_ad_type", "0"},
         {"waiting_room_picture_material", server_->Url("/p.png")},
         {"waiting_room_link", "Details"},
         {"waiting_room_link_color", "#0000FF"}});
  EXPECT_EQ(link.count(), 1);
  EXPECT_EQ(screen.link->palette().color(QPalette::ButtonText), QColor(Qt::blue));
}

// The window ------------------------------------------------------------------

TEST_F(WaitingRoomMediaViewTest, MinimisingPausesTheLoadedPageAndRestoringResumesIt) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  // The host's container is on screen while the page loads.
  shown_->frame()->show();
  QWidget* window = shown_->frame()->window();
  // Before the page said it loaded, the window changes nothing.
  host::qtkit::SetWindowMinimized(window, true);
  host::qtkit::SetWindowMinimized(window, false);
  EXPECT_TRUE(PlayStates().empty());

  WaitForPage();
  ASSERT_TRUE(Now().root->isVisible());
  host::qtkit::SetWindowMinimized(window, true);
  EXPECT_EQ(PlayStates(), std::vector<std::string>{"1"});
  host::qtkit::SetWindowMinimized(window, false);
  EXPECT_EQ(PlayStates(), (std::vector<std::string>{"1", "0"}));

  // A hidden update: the page no longer counts as loaded.
  host_.SetConfig("meeting", "waiting_room_ad_switch", false);
  CacheVideo();
  Clear();
  shown_->frame()->show();
  host::qtkit::SetWindowMinimized(window, true);
  host::qtkit::SetWindowMinimized(window, false);
  EXPECT_TRUE(PlayStates().empty());
}

// A hidden update ----------------------------------------------------------------

TEST_F(WaitingRoomMediaViewTest, AHiddenVideoPausesAndPlaysWhenShownAgain) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  WaitForPage();
  Clear();
  host_.SetConfig("meeting", "waiting_room_ad_switch", false);
  CacheVideo();
  EXPECT_EQ(PlayStates(), std::vector<std::string>{"1"});
  // Paused once, however often it is hidden.
  CacheVideo();
  EXPECT_EQ(PlayStates(), std::vector<std::string>{"1"});

  host_.SetConfig("meeting", "waiting_room_ad_switch", true);
  CacheVideo();
  EXPECT_EQ(PlayStates(), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(Shown(Now().web_container));
  WaitForPage();

  // Another page shown after the pause is not told to play: it starts anew.
  Clear();
  host_.SetConfig("meeting", "waiting_room_ad_switch", false);
  CacheVideo();
  host_.SetConfig("meeting", "waiting_room_ad_switch", true);
  CacheVideo("https://cdn.zorvan.test/w.mp4");
  EXPECT_EQ(PlayStates(), std::vector<std::string>{"1"});
}

TEST_F(WaitingRoomMediaViewTest, AHiddenUpdateWithoutAVideoOnScreenTellsNoPage) {
  // A page that failed left the failure picture; a picture hides the page.
  const std::function<void()> before_hiding[] = {
      [this] {
        UseServedMediaPage("/none");
        CacheVideo();
        Show();
        WaitForPage();
      },
      [this] {
        UseServedMediaPage();
        CacheVideo();
        Show();
        WaitForPage();
        CachePicture(server_->Url("/p.png"));
      },
  };
  for (const auto& bring_up : before_hiding) {
    bring_up();
    Clear();
    host_.SetConfig("meeting", "waiting_room_ad_switch", false);
    CacheVideo();
    EXPECT_TRUE(PlayStates().empty());
    host_.SetConfig("meeting", "waiting_room_ad_switch", true);
    shown_->Hide();
    shown_.reset();
  }
}

// Media reset and the view's end ---------------------------------------------

TEST_F(WaitingRoomMediaViewTest, MediaResetDropsThePageAndAPictureTakesItsPlace) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  QPointer<QWidget> old_container = Now().web_container;
  ASSERT_NE(old_container, nullptr);
  // Joined while the page still loads: the page is dropped and its outcome
  // reaches nothing.
  JoinTheMeeting();
  EXPECT_EQ(host::qtkit::CurrentWebView(), nullptr);
  Settle();
  EXPECT_TRUE(actions_.empty());

  CachePicture(server_->Url("/p.png"));
  Screen s = Now();
  EXPECT_FALSE(Shown(old_container));
  EXPECT_TRUE(Shown(s.image));
  EXPECT_EQ(actions_, std::vector<int>{kActionAdvertisementShown});

  // A later video builds a page again.
  Clear();
  CacheVideo();
  EXPECT_NE(host::qtkit::CurrentWebView(), nullptr);
  EXPECT_EQ(LoadsStarted().size(), 1u);
}

TEST_F(WaitingRoomMediaViewTest, AVideoAfterAMediaResetTakesTheOldPagesPlace) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  WaitForPage();
  QPointer<QWidget> old_container = Now().web_container;
  ASSERT_NE(old_container, nullptr);
  JoinTheMeeting();
  EXPECT_EQ(old_container, nullptr) << "the reset deletes the old container";

  // A later answer brings a video to the same view.
  CacheVideo();
  WaitForPage();
  const Screen s = Now();
  ASSERT_NE(s.web_container, nullptr);
  EXPECT_EQ(s.web_container->geometry(), QRect(0, 0, 448, 252));
  EXPECT_EQ(s.root->findChildren<QWidget*>("WebviewFrame").size(), 1);
  const QImage after_reset = s.root->grab().toImage();

  // The same page on a fresh view; its detach emptied the cache.
  shown_->Hide();
  shown_.reset();
  Show();
  CacheVideo();
  WaitForPage();
  EXPECT_EQ(Now().root->grab().toImage(), after_reset);
}

TEST_F(WaitingRoomMediaViewTest, ASecondUpdateWhileLoadingReportsOnlyItsOwnPage) {
  UseServedMediaPage("/slow");
  server_->SetResponse("/slow", host::testing::LoopbackResponse::Held("late"));
  CacheVideo();
  Show();
  UseServedMediaPage();
  CacheVideo("https://cdn.zorvan.test/w.mp4");
  ASSERT_EQ(LoadsStarted().size(), 2u);
  WaitForPage();
  server_->ReleaseAll();
  Settle();
  EXPECT_EQ(actions_, std::vector<int>{kActionAdvertisementShown});
  EXPECT_EQ(host::qtkit::WebPageText(host::qtkit::CurrentWebView()), "Playing");
}

TEST_F(WaitingRoomMediaViewTest, NothingReachesAViewThatIsGone) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  // The host takes the contribution down while its page still loads.
  shown_->Hide();
  Settle();
  EXPECT_EQ(host::qtkit::CurrentWebView(), nullptr);
  EXPECT_TRUE(actions_.empty());
  EXPECT_FALSE(host::qtkit::SettleWebLoad(1));
}

TEST_F(WaitingRoomMediaViewTest, ASecondCreateFrameHandsOutTheSameTree) {
  CachePicture(server_->Url("/p.png"));
  Show();
  QWidget* root = Now().root;
  ASSERT_NE(root, nullptr);
  const int children = root->children().size();
  AppBaseUIView<QWidget>* view = shown_->view()->AsUIView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->CreateFrame(shown_->frame(), nullptr), root);
  EXPECT_EQ(root->children().size(), children);
  EXPECT_EQ(root->findChildren<QWidget*>("QtImageView").size(), 1);
}

TEST_F(WaitingRoomMediaViewTest, DisposingTheViewDisposesItsPictureAndPageViews) {
  UseServedMediaPage();
  CacheVideo();
  Show();
  // The host finds the media view, its image view and its web view.
  ASSERT_EQ(host::qtkit::LiveViewCount(), 3u);
  // Disposed, none is left for the host to find, and so to clean up once
  // this library may be gone.
  shown_->view()->Dispose();
  EXPECT_EQ(host::qtkit::LiveViewCount(), 0u);
}

// The view before its frame and after its release ---------------------------------

TEST(WaitingRoomMediaViewAloneTest, ValuesWithoutAFrameOrAfterTheReleaseAreDropped) {
  host::testing::EnsureGuiApplication();
  host::testing::FakeHost host;
  auto vm = std::make_shared<framework::StatefulViewModel>();
  std::vector<int> actions;
  const int observer = host::AddViewModelObserver([&](const host::ViewModelOutput& out) {
    // The image view's own view model reports apart.
    if (out.kind == host::ViewModelOutput::Kind::kAction && out.view_model_type != 52)
      actions.push_back(out.id);
  });
  Variant ui = Variant::EmptyMap();
  ui.Set(WaitRoomAdUiDataFields_kBooleanShowAdvertisement, true);
  ui.Set(WaitRoomAdUiDataFields_kStringAdType, "0");
  ui.Set(WaitRoomAdUiDataFields_kStringPicMaterial, ":/no/such/picture");
  vm->SetPropValue(kPropWaitRoomAdUiData, ui);

  // Bound before it is built: the value already there is dropped.
  std::shared_ptr<AppBaseView> view = MakeWaitingRoomMediaExtensionView();
  view->AttachViewModel(std::shared_ptr<framework::StatefulViewModel>(vm));
  EXPECT_TRUE(host.HasLog(3, "no frame yet, value dropped"));
  EXPECT_TRUE(actions.empty());

  // Built: the next value draws.
  QWidget container;
  AppBaseUIView<QWidget>* ui_view = view->AsUIView();
  ASSERT_TRUE(ui_view->Build({}, &container, nullptr, true));
  vm->SetPropValue(kPropWaitRoomAdUiData, ui);
  EXPECT_EQ(actions, std::vector<int>{kActionAdvertisementShown});

  // Released: its detector is gone.
  auto* detector = new QObject();
  static_cast<AppBaseQTView*>(ui_view)->SetLifecycleDetector(detector);
  delete detector;
  host.ClearLogs();
  actions.clear();
  vm->SetPropValue(kPropWaitRoomAdUiData, ui);
  EXPECT_TRUE(host.HasLog(1, "self is released"));
  EXPECT_TRUE(actions.empty());

  // Gone: the view model's later values reach nothing.
  view.reset();
  vm->SetPropValue(kPropWaitRoomAdUiData, ui);
  vm->SetPropValue(kPropWaitRoomAdMaskColor, Variant("#000000"));
  EXPECT_TRUE(actions.empty());
  host::RemoveViewModelObserver(observer);
}

}  // namespace
}  // namespace advertisements
