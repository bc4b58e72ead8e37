// What the home-banner tests share: a host with the models the banner talks
// to, the module activated, banners as the host's operating content sends
// them, and the banner's contribution shown as the host shows it: without a
// view, or with its declarative layout built and laid out, read through the
// inspector, drawn on its canvas and clicked there.
#ifndef TESTS_MODULE_BANNER_TEST_SUPPORT_H_
#define TESTS_MODULE_BANNER_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "advertisements/home_banner/operating_banner_view_model.h"
#include "advertisements/module/advertisements_module.h"
#include "base/variant/variant.h"
#include "framework/module/module_runtime.h"
#include "framework/view_model/view_model.h"
#include "host/common/business_report_control.h"
#include "host/common/ui_state_control.h"
#include "host/framework/module_service_control.h"
#include "host/framework/view_model_control.h"
#include "host/klui/view_inspector.h"
#include "host/klui/widget_canvas.h"
#include "host/testing/container_helper.h"
#include "host/testing/fake_host.h"
#include "host/testing/gui_application.h"
#include "host/testing/loopback_http_server.h"
#include "klui/view.h"

namespace advertisements {
namespace testing {

using base::variant::Variant;

inline constexpr int kContentModel = 10053;
inline constexpr int kThemeModel = 10074;
inline constexpr int kAccountModel = 504;
inline constexpr int kHomePageModel = 685;
inline constexpr int kSlot = 1;

inline constexpr char kUiId[] = "OperatingBannerBannerShowFields_kIntegerId";
inline constexpr char kUiDesc[] = "OperatingBannerBannerShowFields_kStringDesc";
inline constexpr char kUiImgUrl[] = "OperatingBannerBannerShowFields_kStringImgUrl";
inline constexpr char kUiWideImgUrl[] =
    "OperatingBannerBannerShowFields_kStringWideImgUrl";
inline constexpr char kUiCloseable[] =
    "OperatingBannerBannerShowFields_kBooleanCloseable";
inline constexpr char kUiPicMd5[] = "OperatingBannerBannerShowFields_kStringPicMd5";
inline constexpr char kUiIsOld[] = "OperatingBannerBannerShowFields_kBooleanIsOldBanner";
inline constexpr char kUiIsCenterIcon[] =
    "OperatingBannerBannerShowFields_kBooleanIsCenterIconBanner";
inline constexpr char kUiTitle[] = "OperatingBannerBannerShowFields_kStringTitle";
inline constexpr char kUiWholeClickable[] =
    "OperatingBannerBannerShowFields_kBooleanWholeBannerClickable";

// A new banner of the slot as the host sends it: an internal page, two
// pictures with their md5, texts and light colours.
inline Variant NewBanner(int bm_id = kSlot, int id = 4201) {
  Variant banner = Variant::EmptyMap();
  banner.Set("bm_id", bm_id);
  banner.Set("id", id);
  banner.Set("name", "Spring offer");
  banner.Set("scheme_type", 2);
  banner.Set("scheme", "zorvan://page/home");
  banner.Set("image_url", "https://cdn.test/banner.png?md5=abc123&w=1");
  banner.Set("image_max_url", "https://cdn.test/wide.png?md5=wide456");
  banner.Set("is_old_banner", false);
  banner.Set("is_center_icon_banner", false);
  banner.Set("banner_center_icon_url", "https://cdn.test/center.png");
  banner.Set("banner_bg_url", "https://cdn.test/bg.png");
  banner.Set("banner_right_icon_url", "https://cdn.test/right.png");
  banner.Set("title", "Meet better");
  banner.Set("title_color", "#FF112233");
  banner.Set("content", "Two months free");
  banner.Set("content_color", "#FF445566");
  banner.Set("detail", "Details");
  banner.Set("detail_color", "#FF778899");
  banner.Set("detail_background_color", "#FFEEEEEE");
  banner.Set("banner_bg_color", "#FFFAFAFA");
  return banner;
}

inline Variant OldBanner(int bm_id = kSlot, int id = 4202) {
  Variant banner = Variant::EmptyMap();
  banner.Set("bm_id", bm_id);
  banner.Set("id", id);
  banner.Set("name", "Classic");
  banner.Set("scheme_type", 1);
  banner.Set("scheme", "https://www.example.test/offer");
  banner.Set("image_url", "https://cdn.test/old.png?md5=old789");
  banner.Set("image_max_url", "https://cdn.test/old_wide.png?md5=oldwide");
  banner.Set("is_old_banner", true);
  return banner;
}

inline Variant Slot(int bm_id) {
  Variant params = Variant::EmptyMap();
  params.Set("bm_id", bm_id);
  return params;
}

class BannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The models exist before the module: the extension subscribes when it
    // is built.
    content_ = &host_.Model(kContentModel);
    theme_ = &host_.Model(kThemeModel);
    account_ = &host_.Model(kAccountModel);
    home_page_ = &host_.Model(kHomePageModel);
    account_->SetCallAnswer(9, Variant(), /*handled=*/true);
    home_page_->SetCallAnswer(9, Variant(), /*handled=*/true);
    Activate();
    runtime_ = host::CreateAndActivateRuntime(kModuleName);
    ASSERT_NE(runtime_, nullptr);
    helper_ = std::make_unique<host::testing::ContainerHelper>(runtime_);
    output_observer_ = host::AddViewModelObserver(
        [this](const host::ViewModelOutput& output) { outputs_.push_back(output); });
  }

  void TearDown() override {
    host::RemoveViewModelObserver(output_observer_);
    shown_.reset();
    helper_.reset();
    Deactivate();
  }

  // Shows the slot's contribution; the host answers call 0 with `answer`
  // (null: the host has no banner for it).
  host::testing::ShownContribution* Show(
      int bm_id = kSlot, const Variant& answer = Variant(),
      host::testing::ContributionView view = host::testing::ContributionView::kNone) {
    if (!host_.HasModel(kContentModel)) {
      // A test took the model away.
    } else if (answer.IsNull()) {
      content_->SetCallAnswer(0, Variant(), /*handled=*/false);
    } else {
      content_->SetCallAnswer(0, answer);
    }
    host::testing::Contribution contribution;
    contribution.point = kHomeBannerPoint;
    contribution.extension_id = kHomeBannerExtensionId;
    contribution.params = Slot(bm_id);
    contribution.view = view;
    if (view == host::testing::ContributionView::kDeclarative)
      contribution.widget = kHomeBannerExtensionId;
    std::string error;
    shown_ = helper_->Show(contribution, nullptr, &error);
    EXPECT_NE(shown_, nullptr) << error;
    return shown_.get();
  }

  framework::StatefulViewModel* view_model() const {
    return shown_ ? shown_->view_model() : nullptr;
  }
  int serial() const { return shown_ ? shown_->view_model_serial() : 0; }

  const Variant& Ui() const { return view_model()->GetPropValue(kPropBannerShow); }
  std::string State(int state_id) const {
    const Variant* value = view_model()->GetStateValue(state_id);
    return value ? value->AsString() : "<none>";
  }
  bool LightTheme() const {
    const Variant* value = view_model()->GetStateValue(kStateBannerIsLightTheme);
    return value && value->AsBoolean();
  }

  std::string Act(int action, const Variant* payload = nullptr) {
    return host::SendViewAction(serial(), action, payload);
  }

  // Sets the client's theme and has the theme model say so.
  void SwitchTheme(int theme) {
    host::ui_state::SetAppThemeType(theme);
    theme_->Fire(0, Variant::EmptyMap());
  }

  size_t OutputsOf(host::ViewModelOutput::Kind kind, int id) const {
    size_t n = 0;
    for (const auto& o : outputs_) {
      if (o.kind == kind && o.id == id) ++n;
    }
    return n;
  }

  static std::vector<host::business_report::RecordedReport> Reports(
      host::business_report::ReportKind kind) {
    return host::business_report::RecordedReportsOf(kind);
  }

  host::testing::FakeHost host_;
  host::testing::FakeModel* content_ = nullptr;
  host::testing::FakeModel* theme_ = nullptr;
  host::testing::FakeModel* account_ = nullptr;
  host::testing::FakeModel* home_page_ = nullptr;
  framework::module::IModuleRuntime* runtime_ = nullptr;
  std::unique_ptr<host::testing::ContainerHelper> helper_;
  std::unique_ptr<host::testing::ShownContribution> shown_;
  std::vector<host::ViewModelOutput> outputs_;
  int output_observer_ = 0;
};

// The banner drawn by its declarative layout in a frame of the host's.
class BannerLayoutTest : public BannerTest {
 public:
  static constexpr double kWidth = 400.0;

 protected:
  void SetUp() override {
    host::testing::EnsureGuiApplication();
    BannerTest::SetUp();
  }
  void TearDown() override {
    BannerTest::TearDown();
    pictures_.reset();
  }

  // A solid picture served on the loopback, as its address: the banner
  // shows web pictures only.
  std::string ServedPicture(const std::string& path, QRgb colour, int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgba(colour));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "PNG"));
    return Served(path, bytes);
  }
  // The bytes served on the loopback, as their address.
  std::string Served(const std::string& path, const QByteArray& bytes) {
    if (!pictures_) pictures_ = std::make_unique<host::testing::LoopbackHttpServer>();
    pictures_->Serve(path, bytes.toStdString());
    return pictures_->Url(path);
  }
  // Has the canvas fetch the pictures it shows now and waits until they
  // are in, laid out.
  void LoadPictures() {
    klui::WidgetCanvas* canvas = Canvas();
    ASSERT_NE(canvas, nullptr);
    canvas->RequestPictures();
    QElapsedTimer waited;
    waited.start();
    while (canvas->pictures_loading() > 0 && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(canvas->pictures_loading(), 0);
  }

  host::testing::ShownContribution* ShowLayout(const Variant& answer) {
    return Show(kSlot, answer, host::testing::ContributionView::kDeclarative);
  }

  // The tree laid out in `width` as it stands now.
  klui::View* Tree(double width = kWidth) {
    if (!shown_ || !shown_->declarative_root()) return nullptr;
    shown_->LayOutDeclarative(width);
    return shown_->declarative_root();
  }
  const klui::View* Node(const std::string& tag, double width = kWidth) {
    return klui::FindByTag(Tree(width), tag);
  }
  std::vector<std::string> Tags(double width = kWidth) {
    std::vector<std::string> tags;
    for (const klui::InspectedNode& node : klui::TaggedNodes(Tree(width)))
      tags.push_back(node.tag);
    return tags;
  }
  // Every node of a kind, in tree order.
  std::vector<const klui::View*> OfKind(klui::ViewKind kind, double width = kWidth) {
    std::vector<const klui::View*> found;
    for (const klui::InspectedNode& node : klui::InspectTree(Tree(width))) {
      if (node.kind == kind) found.push_back(node.view);
    }
    return found;
  }

  // Sends the slot's banner as the host does when a new one is there.
  void Publish(const Variant& banner) { content_->Fire(0, banner); }

  // The canvas the banner is drawn on, its frame `width` wide and as high
  // as the tree.
  klui::WidgetCanvas* Canvas(int width = static_cast<int>(kWidth)) {
    klui::WidgetCanvas* canvas = shown_ ? shown_->canvas() : nullptr;
    if (!canvas) return nullptr;
    shown_->frame()->resize(width, shown_->frame()->height());
    shown_->frame()->layout()->activate();
    canvas->Settle();
    shown_->frame()->layout()->activate();
    return canvas;
  }
  // The canvas as painted now, over nothing: what it leaves is transparent.
  QImage Shot() {
    klui::WidgetCanvas* canvas = Canvas();
    if (!canvas) return QImage();
    QImage shot(canvas->size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    canvas->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
  }
  // The pointer on the canvas: moved there, pressed, released.
  void Mouse(QEvent::Type type, const QPointF& at) {
    klui::WidgetCanvas* canvas = Canvas();
    ASSERT_NE(canvas, nullptr);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && pressing_)
            ? Qt::MouseButtons(Qt::LeftButton)
            : Qt::MouseButtons(Qt::NoButton);
    if (type == QEvent::MouseButtonPress) pressing_ = true;
    if (type == QEvent::MouseButtonRelease) pressing_ = false;
    QMouseEvent event(type, at, canvas->mapToGlobal(at.toPoint()), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
  }
  // A click where a pointer would land at the middle of the tagged node.
  void ClickTag(const std::string& tag) {
    const klui::View* node = Node(tag);
    ASSERT_NE(node, nullptr) << tag;
    const klui::Rect& f = node->frame();
    ClickAt(QPointF(f.x + f.width / 2, f.y + f.height / 2));
  }
  void ClickAt(const QPointF& at) {
    Mouse(QEvent::MouseMove, at);
    Mouse(QEvent::MouseButtonPress, at);
    Mouse(QEvent::MouseButtonRelease, at);
  }

 private:
  bool pressing_ = false;
  // Made once the application is there: its sockets need the event loop.
  std::unique_ptr<host::testing::LoopbackHttpServer> pictures_;
};

}  // namespace testing
}  // namespace advertisements

#endif  // TESTS_MODULE_BANNER_TEST_SUPPORT_H_
