// The module as the client sees it: a shared library loaded with dlopen that
// exports two entry points and leaves nothing behind when it goes.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "framework/extension/extension.h"
#include "framework/module/module_runtime.h"
#include "host/base/scope_control.h"
#include "host/common/push_control.h"
#include "host/common/signal_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/material_fixture.h"
#include "host/testing/module_library.h"
#include "host/testing/trace_recorder.h"
#include "klui/ext/kl_module_runtime.h"
#include "tests/integration/integration_support.h"

namespace {

using base::variant::Variant;
using host::testing::FakeHost;
using host::testing::FixtureBackend;
using host::testing::ModuleLibrary;
using host::testing::TraceRecorder;
using Json = TraceRecorder::Json;

// ADV_MODULE_PATH is a macro supplied by the build; every test in this file opens the library from
// this path.
constexpr char kModulePath[] = ADV_MODULE_PATH;
constexpr int kOperatingContentModelId = 10053;
// Used with the runtime's model provider to reach the module's model in the held-answers fixture.
constexpr int kAdvertisementModelId = 0x3455458e;
// The call made on that model to send a client event notice, which leaves one of the two held
// requests.
constexpr int kMakeClientEventNotice = 0x4157559c;

// One expected registration: the extension id, the point it is registered under, and the
// view-model type the extension must report and the view-model provider must build.
struct Contribution {
  std::string extension_id;
  std::string point;
  int view_model_type;
};

const std::vector<Contribution>& Contributions() {
  // Allocated on the first call and never destroyed, so the returned reference stays valid for the
  // whole process. The entries must stay in the order Activate registers them, because
  // FullCycleLeavesNothingBehind compares the two index by index.
  static const auto* table = new std::vector<Contribution>{
      {"extension:advertisements.easter_egg", "contributes:app.inmeeting_float",
       0x22aa417a},
      {"extension:advertisements.wait_room", "contributes:waiting_room.container",
       0x163bc7f4},
      {"advertisements:extension:home_banner", "contributes:app.home_banner",
       0x1c472727},
  };
  return *table;
}

// Defined dynamic symbols of a shared library by name, with nm's type letter.
std::map<std::string, char> DefinedDynamicSymbols(const std::string& path,
                                                  std::string* error) {
  std::map<std::string, char> symbols;
  // The path is wrapped in single quotes for the shell, and stderr is merged into the output so
  // that nm's own message can become the error.
  const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *error = "cannot run nm";
    return symbols;
  }
  std::string output;
  char buffer[4096];
  // Appends chunks of up to 4096 bytes until fread returns 0, at end of file or on a read error.
  while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe))
    output.append(buffer, n);
  // pclose yields nm's exit status. A nonzero status makes the captured output the error and
  // returns an empty map.
  if (pclose(pipe) != 0) {
    *error = "nm failed: " + output;
    return symbols;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Each line is read as address, type letter and name. For example, "0000000000001139 T
    // Activate" gives Activate → 'T'. Lines that do not split into three fields, or whose type is
    // longer than one character, are skipped.
    if (!(fields >> address >> type >> name) || type.size() != 1) continue;
    // "Activate@@VERS" becomes "Activate". Without an '@', find returns npos and substr keeps the
    // whole name.
    name = name.substr(0, name.find('@'));  // versioned names
    // If a name appears twice, the later line's letter wins.
    symbols[name] = type[0];
  }
  return symbols;
}

TEST(DlopenTest, ExportsOnlyActivateAndDeactivate) {
  std::string error;
  std::map<std::string, char> symbols = DefinedDynamicSymbols(kModulePath, &error);
  ASSERT_TRUE(error.empty()) << error;
  // Symbols the linker defines in every shared object.
  for (const char* linker : {"_init", "_fini", "_edata", "_end", "__bss_start"})
    symbols.erase(linker);

  std::set<std::string> names;
  for (const auto& [name, type] : symbols) names.insert(name);
  // The names are compared as a set, so any extra export fails here; the letters are then checked
  // separately. 'T' is nm's letter for a global symbol in the text section.
  EXPECT_EQ(names, (std::set<std::string>{"Activate", "Deactivate"}));
  EXPECT_EQ(symbols["Activate"], 'T');
  EXPECT_EQ(symbols["Deactivate"], 'T');
}

TEST(DlopenTest, RefusesLibrariesThatAreNoModule) {
  struct Case {
    const char* path;
    const char* error_part;
  };
  // One path that cannot be found, whose error names the file, and one library that loads but
  // lacks the entry point, whose error names Activate. In both cases Open must fail and leave the
  // library closed.
  const Case cases[] = {
      {"/nonexistent/libadvertisements.so", "libadvertisements.so"},
      {"libm.so.6", "Activate"},  // loads, but exports no entry point
  };
  for (const Case& c : cases) {
    ModuleLibrary library;
    EXPECT_FALSE(library.Open(c.path)) << c.path;
    EXPECT_FALSE(library.is_open()) << c.path;
    EXPECT_NE(library.error().find(c.error_part), std::string::npos)
        << c.path << ": " << library.error();
  }
}

TEST(DlopenTest, FullCycleLeavesNothingBehind) {
  FakeHost host;
  host::testing::FakeModel& content = host.Model(kOperatingContentModelId);
  TraceRecorder trace;
  // Recording starts before Open, so the manifest request and the registrations that Activate
  // produces are captured.
  trace.Start();

  ModuleLibrary library;
  ASSERT_TRUE(library.Open(kModulePath)) << library.error();
  library.Activate();

  // Activate asks for its manifest first, then registers its runtime creator
  // and its three extensions under their points, in that order.
  std::vector<Json> registrations = trace.EntriesOfKind("extension_registered");
  ASSERT_EQ(registrations.size(), Contributions().size());
  for (size_t i = 0; i < registrations.size(); ++i) {
    SCOPED_TRACE(Contributions()[i].extension_id);
    EXPECT_EQ(registrations[i]["id"], Contributions()[i].extension_id);
    EXPECT_EQ(registrations[i]["point"], Contributions()[i].point);
    EXPECT_EQ(registrations[i]["module"], "advertisements");
  }
  std::vector<std::string> lines = trace.Lines();
  // Returns the index of the first trace line containing the needle as raw text, or -1. The
  // needles must therefore match the recorder's serialisation exactly, including key order and the
  // absence of spaces.
  auto index_of = [&](const std::string& needle) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(needle) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  };
  const int manifest = index_of(R"("kind":"manifest_request","module":"advertisements")");
  const int creator = index_of(R"("call":"register_runtime advertisements")");
  const int first_registration = index_of(R"("kind":"extension_registered")");
  EXPECT_GE(manifest, 0);
  // If creator is -1 this fails too, so a missing runtime-creator registration is caught by the
  // ordering checks.
  EXPECT_LT(manifest, creator);
  EXPECT_LT(creator, first_registration);

  framework::module::IModuleRuntime* runtime =
      host::CallRuntimeCreator("advertisements");
  ASSERT_NE(runtime, nullptr);
  // Calling the creator a second time returns the same runtime, not a new one.
  EXPECT_EQ(host::CallRuntimeCreator("advertisements"), runtime);
  runtime->Activate();
  EXPECT_TRUE(runtime->IsActivated());
  EXPECT_STREQ(runtime->GetModuleName(), "advertisements");

  std::vector<std::shared_ptr<framework::IExtensionInterface>> extensions;
  std::vector<std::shared_ptr<framework::StatefulViewModel>> view_models;
  for (const Contribution& c : Contributions()) {
    SCOPED_TRACE(c.extension_id);
    Variant params = Variant::EmptyMap();
    // Only the home banner gets bm_id 1; the other extensions are built with an empty map.
    if (c.point == "contributes:app.home_banner") params.Set("bm_id", 1);
    auto extension = runtime->GetExtensionProvider()->BuildExtension(
        framework::ExtensionBuilderParam{c.extension_id, params});
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->GetItem().IsMap());
    EXPECT_EQ(extension->GetViewModelType(), c.view_model_type);
    EXPECT_EQ(extension->GetModuleRuntime(), runtime);
    auto view_model =
        runtime->GetViewModelProvider()->BuildViewModel(c.view_model_type);
    EXPECT_NE(view_model, nullptr);
    extensions.push_back(std::move(extension));
    view_models.push_back(std::move(view_model));
  }
  // An unknown extension id yields nullptr from the provider rather than an extension.
  EXPECT_EQ(runtime->GetExtensionProvider()->BuildExtension(
                framework::ExtensionBuilderParam{"extension:unknown", Variant()}),
            nullptr);

  // View models are released first, then each extension is uninitialised and dropped. Only after
  // that must the content model's subscription count be zero.
  view_models.clear();
  for (auto& extension : extensions) extension->OnUninit();
  extensions.clear();
  // The banner let go of the host's content model with its extension.
  EXPECT_EQ(content.TotalSubscriptionCount(), 0u);

  // Deactivate removes the module's runtime creator from the host.
  library.Deactivate();
  EXPECT_FALSE(host::HasRuntimeCreator("advertisements"));

  Variant payload = Variant::EmptyMap();
  payload.Set("bm_id", 1);
  // The events are fired after deactivation while the library is still loaded. The fake model
  // still traces each one, so the list holds 0, 1, 2 in order.
  for (unsigned event : {0u, 1u, 2u}) content.Fire(event, payload);
  std::vector<unsigned> fired;
  for (const Json& e : trace.EntriesOfKind("event")) {
    if (e["model"] == kOperatingContentModelId) fired.push_back(e["event"]);
  }
  EXPECT_EQ(fired, (std::vector<unsigned>{0, 1, 2}));

  // Close comes after Deactivate. After Stop, every recorded line must parse as JSON; with
  // exceptions disabled, parse returns a discarded value instead of throwing.
  ASSERT_TRUE(library.Close()) << library.error();
  trace.Stop();
  for (const std::string& line : trace.Lines()) {
    EXPECT_FALSE(Json::parse(line, nullptr, false).is_discarded()) << line;
  }
}

// Host callbacks after unload ---------------------------------------------------

// The module loaded, activated, with a material query and a client event
// notice on their way: both answers held by the backend.
class HeldAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before the backend is made or the library is opened, so both find the application
    // object that integration support sets up.
    integration::EnsureApplication();
    backend_ = std::make_unique<FixtureBackend>();
    ASSERT_TRUE(library_.Open(kModulePath)) << library_.error();
    StartWithAnswersOnTheirWay();
  }

  void TearDown() override {
    // Runs even when a test has already destroyed the backend; reset on an empty unique_ptr does
    // nothing.
    host::push::Reset();
    backend_.reset();
  }

  // Activate, a type-21 push and a notice, both answers held.
  void StartWithAnswersOnTheirWay() {
    library_.Activate();
    runtime_ = host::CreateAndActivateRuntime("advertisements");
    ASSERT_NE(runtime_, nullptr);
    framework::ModelImpl* model =
        runtime_->GetModelProvider()->ModelOf(kAdvertisementModelId);
    ASSERT_NE(model, nullptr);
    // These switches are turned on and the setting switch below is turned off before the push is
    // delivered.
    for (const char* id : {"adv_easter_egg_main_switch",
                           "meeting_easteregg_ad_toast_exposure",
                           "adv_easter_egg_review_switch"}) {
      host_.SetConfig("adv_ability", id, true);
    }
    host_.SetConfig("adv_ability", "advertisements_easter_egg_setting_switch",
                    false);
    // Holding replies keeps both answers in the backend until ReleaseAll, so they can be released
    // or dropped after the unload.
    backend_->SetHoldReplies(true);
    backend_->SetRoute(host::testing::kMaterialDataPath,
                       host::testing::MaterialReply({}));
    host::push::DeliverPush(21, R"({"task_id":"t1","material_id":"m1","tc_type":2})");
    Variant notice = Variant::EmptyMap();
    notice.Set("notice_type", "1");
    notice.Set("content", "e30=");
    ASSERT_TRUE(model->Call(kMakeClientEventNotice, &notice, nullptr));
    // Exactly two requests are pending: the material query that follows the type-21 push, and the
    // notice.
    ASSERT_EQ(backend_->HeldCount(), 2u);
  }

  void DeactivateAndUnload() {
    library_.Deactivate();
    // The runtime came from the module's creator, so the pointer is cleared before the library is
    // closed.
    runtime_ = nullptr;
    ASSERT_TRUE(library_.Close()) << library_.error();
  }

  // Members are destroyed in reverse order, so library_ goes before backend_, and backend_ before
  // host_.
  FakeHost host_;
  std::unique_ptr<FixtureBackend> backend_;
  ModuleLibrary library_;
  framework::module::IModuleRuntime* runtime_ = nullptr;
};

TEST_F(HeldAnswersTest, AnswersReleasedAfterTheUnloadReachNothing) {
  DeactivateAndUnload();
  // The services cancelled both requests before the library went.
  EXPECT_EQ(backend_->CancelledIds().size(), 2u);
  // Both requests were cancelled before the unload, so releasing finds nothing to deliver and
  // returns 0.
  EXPECT_EQ(backend_->ReleaseAll(), 0u);
  FixtureBackend::Pump();
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

TEST_F(HeldAnswersTest, AnswersDroppedAfterTheUnloadReachNothing) {
  DeactivateAndUnload();
  // Destroying the backend drops the held answers. RunUntilIdle then runs anything posted to the
  // UI thread before the in-flight count is checked.
  backend_.reset();
  host::ui_thread::RunUntilIdle();
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

TEST_F(HeldAnswersTest, TheScopeEndingAfterTheUnloadHasNothingLeftToDestroy) {
  DeactivateAndUnload();
  // The unload leaves no scope singletons, so ending the scope afterwards has nothing to destroy.
  // The test passes if this runs through.
  EXPECT_EQ(base::ScopeSingletonCount(), 0u);
  base::EndSingletonScope();
  host::ui_thread::RunUntilIdle();
}

// A second cycle in one process starts afresh and loses nothing either: the
// leak check before each unload can run again.
TEST_F(HeldAnswersTest, ASecondCycleInitialisesAgainAndLeaksNothing) {
  DeactivateAndUnload();
  // Clears whatever the first cycle left in the backend before the library is reopened.
  backend_->ReleaseAll();
  FixtureBackend::Pump();

  ASSERT_TRUE(library_.Open(kModulePath)) << library_.error();
  StartWithAnswersOnTheirWay();
  // The declarative runtime is initialised again, with the new runtime.
  auto* kl = static_cast<klui::ext::KLModuleRuntimeBase*>(runtime_->GetKLRuntime());
  ASSERT_NE(kl, nullptr);
  EXPECT_EQ(kl->module_runtime(), runtime_);
  // An init count of 1 shows the declarative runtime was initialised once for this cycle and bound
  // to the new runtime.
  EXPECT_EQ(kl->init_count(), 1);
  // This time the answers arrive before the unload.
  EXPECT_EQ(backend_->ReleaseAll(), 2u);
  FixtureBackend::Pump();
  DeactivateAndUnload();
  EXPECT_EQ(host::signal::InFlightCount(), 0u);
}

}  // namespace
