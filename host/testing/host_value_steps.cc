#include "host/testing/host_value_steps.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <string>
#include <utility>

#include "advertisement_path.h"
#include "base/future/future_client.h"
#include "framework/model/model_impl.h"
#include "framework/module/module_runtime.h"
#include "host/base/log_control.h"
#include "host/common/ability_config_control.h"
#include "host/common/clock.h"
#include "host/common/common_utils_control.h"
#include "host/common/download_control.h"
#include "host/common/meeting_state_control.h"
#include "host/common/ui_state_control.h"
#include "host/common/ui_thread.h"
#include "host/framework/runtime_hooks.h"
#include "host/testing/fake_host.h"
#include "host/testing/fake_meeting.h"
#include "host/testing/loopback_http_server.h"
#include "zorvansdk/configure_value_delegate.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;
using base::variant::Variant;

// The theme model, whose event 0 tells of a theme change (payload unread).
constexpr int kThemeModelId = 10074;
constexpr unsigned kThemeEventChanged = 0;

// Waits on Qt's event loop, in real time, until every download that is not
// held has ended: those from the loopback server move with the sockets of
// this thread, as fast as the server answers. A fetch ends by itself within
// the fetch timeout of its start, so the wait lasts at most that long after
// the latest start; false, with the step failed, when one is still under
// way then.
bool AwaitDownloads(StepContext& ctx) {
  auto fetching = [] {
    return host::download::InFlightCount() - host::download::Pending().size();
  };
  if (!QCoreApplication::instance()) {
    if (fetching() == 0) return true;
    return ctx.Fail("downloads need a QCoreApplication");
  }
  // Beyond the timeout: its completion still travels a turn or two.
  const qint64 limit_ms = host::download::FetchTimeoutMs() + 2000;
  // Wakes a wait for events when nothing else does: the host's posted
  // tasks run between the turns.
  QTimer wake;
  wake.start(5);
  QElapsedTimer since_start;
  since_start.start();
  size_t started = host::download::StartedDownloads().size();
  while (fetching() > 0 && since_start.elapsed() < limit_ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    host::ui_thread::RunUntilIdle();
    const size_t now = host::download::StartedDownloads().size();
    if (now != started) {
      started = now;
      since_start.restart();
    }
  }
  if (fetching() == 0) return true;
  return ctx.Fail(std::to_string(fetching()) + " downloads still under way " +
                  std::to_string(limit_ms) + " ms after the latest start");
}

// The module's model of that id, found through the runtime's model
// provider as the host finds it; null, with the step failed, when none.
framework::ModelImpl* ModuleModel(StepContext& ctx, int model) {
  if (!ctx.NeedRuntime()) return nullptr;
  framework::IModelProvider* models = ctx.runtime()->GetModelProvider();
  if (!models) return ctx.Fail("the runtime has no model provider"), nullptr;
  framework::ModelImpl* target = models->ModelOf(model);
  if (!target) ctx.Fail("the module has no model " + std::to_string(model));
  return target;
}

// The call a model_call or async_call step makes: which one, and its
// argument (none when `in` is absent).
struct ModuleCall {
  int model = 0;
  int call = 0;
  bool has_in = false;
  Json in;

  static ModuleCall Read(StepFields& f) {
    ModuleCall c;
    c.model = static_cast<int>(f.Id("model", kMinInt32, kMaxInt32));
    c.call = static_cast<int>(f.Id("call", kMinInt32, kMaxInt32));
    const Json* given = f.Value("in");
    c.has_in = given != nullptr;
    if (given) c.in = *given;
    return c;
  }
  Variant Argument() const { return has_in ? ToVariant(in) : Variant(); }
};

}  // namespace

const std::vector<StepKind>& HostValueSteps::Kinds() {
  static const auto* kinds = new std::vector<StepKind>{
      {"host_model", &ReadHostModel},
      {"host_answer", &ReadHostAnswer},
      {"host_event", &ReadHostEvent},
      {"config", &ReadConfig},
      {"ability_config", &ReadAbilityConfig},
      {"meeting_id", &ReadMeetingId},
      {"meeting_item", &ReadMeetingItem},
      {"join", &ReadJoin},
      {"leave", &ReadLeave},
      {"meeting_state", &ReadMeetingState},
      {"members", &ReadMembers},
      {"ui", &ReadUi},
      {"localized", &ReadLocalized},
      {"store_review", &ReadStoreReview},
      {"log_level", &ReadLogLevel},
      {"server_time", &ReadServerTime},
      {"advance", &ReadAdvance},
      {"pump", &ReadPump},
      {"advertisement_dir", &ReadAdvertisementDir},
      {"model_call", &ReadModelCall},
      {"async_call", &ReadAsyncCall},
      {"configure", &ReadConfigure},
  };
  return *kinds;
}

StepPlay HostValueSteps::ReadHostModel(StepFields& f) {
  const int model = static_cast<int>(f.Id("model", kMinInt32, kMaxInt32));
  const bool remove = f.Flag("remove", false);
  return [model, remove](StepContext& ctx) {
    if (remove) {
      ctx.host().RemoveModel(model);
    } else {
      ctx.host().Model(model);
    }
    return true;
  };
}

StepPlay HostValueSteps::ReadHostAnswer(StepFields& f) {
  const int model = static_cast<int>(f.Id("model", kMinInt32, kMaxInt32));
  const int call = static_cast<int>(f.Id("call", kMinInt32, kMaxInt32));
  const Json* given = f.Value("answer");
  const Json answer = given ? *given : Json();
  const bool handled = f.Flag("handled", true);
  const bool written = f.Flag("written", handled);
  const bool clear = f.Flag("clear", false);
  if (clear && (given || f.Has("handled") || f.Has("written")))
    f.Fail("\"clear\" takes no \"answer\", \"handled\" or \"written\"");
  return [model, call, answer, handled, written, clear](StepContext& ctx) {
    FakeModel& fake = ctx.host().Model(model);
    if (clear) {
      fake.ClearCallAnswer(call);
    } else {
      Json sent = answer;
      if (!ctx.ExpandServer(&sent)) return false;
      fake.SetCallAnswer(call, ToVariant(sent), handled, written);
    }
    return true;
  };
}

StepPlay HostValueSteps::ReadHostEvent(StepFields& f) {
  const int model = static_cast<int>(f.Id("model", kMinInt32, kMaxInt32));
  const auto event = static_cast<unsigned>(f.Id("event", 0, kMaxUint32));
  const Json* given = f.Value("payload");
  const bool has_payload = given != nullptr;
  const Json payload = given ? *given : Json();
  return [model, event, has_payload, payload](StepContext& ctx) {
    FakeModel& fake = ctx.host().Model(model);
    if (has_payload) {
      Json sent = payload;
      if (!ctx.ExpandServer(&sent)) return false;
      fake.Fire(event, ToVariant(sent));
    } else {
      fake.FireWithoutPayload(event);
    }
    return true;
  };
}

StepPlay HostValueSteps::ReadConfig(StepFields& f) {
  const std::string group = f.Text("group");
  const std::string id = f.Text("id");
  const Json* given = f.Value("value");
  const Json value = given ? *given : Json();
  const bool clear = f.Flag("clear", false);
  if (clear == (given != nullptr)) f.Fail("needs either \"value\" or \"clear\"");
  return [group, id, value, clear](StepContext& ctx) {
    if (clear) {
      ctx.host().ClearConfig(group, id);
    } else {
      ctx.host().SetConfig(group, id, ToVariant(value));
    }
    return true;
  };
}

StepPlay HostValueSteps::ReadAbilityConfig(StepFields& f) {
  const std::string group = f.Text("group");
  const std::string key = f.Text("key");
  const Json* given = f.Value("value");
  const bool has_value = given != nullptr;
  const Json value = given ? *given : Json();
  return [group, key, has_value, value](StepContext& ctx) {
    // The listeners read the value from the configuration model, so it is
    // set there before they are told.
    if (has_value) ctx.host().SetConfig(group, key, ToVariant(value));
    const size_t told = host::ability_config::Notify(group, key);
    ctx.Result({{"group", group}, {"key", key}, {"told", told}});
    return true;
  };
}

StepPlay HostValueSteps::ReadMeetingId(StepFields& f) {
  const Json* value = f.Value("value");
  if (!value) f.Fail("missing field \"value\"", "value");
  const bool outside = value && value->is_null();
  const uint64_t id = value && !outside ? f.Unsigned("value") : 0;
  return [outside, id](StepContext&) {
    if (outside) {
      host::common_utils::ClearMeetingId();
    } else {
      host::common_utils::SetMeetingId(id);
    }
    return true;
  };
}

StepPlay HostValueSteps::ReadMeetingItem(StepFields& f) {
  const Json* given = f.Object("value", /*required=*/true, /*null_ok=*/true);
  const Json item = given ? *given : Json();
  return [item](StepContext&) {
    if (item.is_null()) {
      host::common_utils::ClearCurrentMeetingItem();
    } else {
      host::common_utils::SetCurrentMeetingItem(ToVariant(item));
    }
    return true;
  };
}

StepPlay HostValueSteps::ReadJoin(StepFields& f) {
  MeetingJoin join;
  join.meeting_id = f.Unsigned("meeting_id");
  if (f.ok() && join.meeting_id == 0)
    f.Fail("field \"meeting_id\": 0 is the host's \"no meeting\"", "meeting_id");
  join.meeting_type = f.Text("meeting_type", "1");
  const Json* given = f.Object("item", /*required=*/false);
  const Json item = given ? *given : Json::object();
  return [join, item](StepContext& ctx) {
    MeetingJoin playing = join;
    playing.item = ToVariant(item);
    // The host's answer (in a meeting already, say) is the step's error.
    const std::string refused = JoinMeeting(ctx.host(), playing);
    if (!refused.empty()) return ctx.Fail(refused);
    return true;
  };
}

StepPlay HostValueSteps::ReadLeave(StepFields&) {
  return [](StepContext& ctx) {
    const std::string refused = LeaveMeeting(ctx.host());
    if (!refused.empty()) return ctx.Fail(refused);
    return true;
  };
}

StepPlay HostValueSteps::ReadMeetingState(StepFields& f) {
  // Each field given sets its query's answer; the others keep theirs.
  using State = host::meeting_state::MeetingState;
  static const std::pair<const char*, bool State::*> kFields[] = {
      {"whiteboard", &State::whiteboard},
      {"together_mode", &State::together_mode},
      {"waiting_room", &State::waiting_room},
      {"third_party_app_visible", &State::third_party_app_visible},
      {"self_screen_share", &State::self_screen_share},
      {"breakout_started", &State::breakout_started},
  };
  std::vector<std::pair<bool State::*, bool>> changes;
  for (const auto& [name, member] : kFields) {
    if (f.Has(name)) changes.emplace_back(member, f.Flag(name));
  }
  if (f.ok() && changes.empty()) f.Fail("needs at least one of the meeting's states");
  return [changes](StepContext& ctx) {
    State state = host::meeting_state::Get();
    for (const auto& [member, value] : changes) state.*member = value;
    host::meeting_state::Set(state);
    ctx.Result({{"whiteboard", state.whiteboard},
                {"together_mode", state.together_mode},
                {"waiting_room", state.waiting_room},
                {"third_party_app_visible", state.third_party_app_visible},
                {"self_screen_share", state.self_screen_share},
                {"breakout_started", state.breakout_started}});
    return true;
  };
}

StepPlay HostValueSteps::ReadMembers(StepFields& f) {
  const Json* given = f.Value("records");
  if (!given) {
    f.Fail("missing field \"records\"", "records");
  } else if (!given->is_array()) {
    f.Fail(std::string("field \"records\": expected an array, got ") + JsonKindOf(*given),
           "records");
  } else {
    for (const Json& record : *given) {
      if (!record.is_object()) {
        f.Fail("field \"records\": every record is an object", "records");
        break;
      }
    }
  }
  const Json records = given && given->is_array() ? *given : Json::array();
  return [records](StepContext& ctx) {
    std::vector<Variant> members;
    for (const Json& record : records) members.push_back(ToVariant(record));
    ctx.host().SetMembers(std::move(members));
    return true;
  };
}

StepPlay HostValueSteps::ReadUi(StepFields& f) {
  const bool has_theme = f.Has("theme");
  // Every number the client may report passes on as it is.
  const int theme = has_theme ? static_cast<int>(f.Integer("theme", kMinInt32, kMaxInt32)) : 0;
  const bool has_style = f.Has("main_ui_style");
  const int style =
      has_style ? static_cast<int>(f.Integer("main_ui_style", kMinInt32, kMaxInt32)) : 0;
  const bool has_v4 = f.Has("home_page_v4");
  const bool v4 = has_v4 && f.Flag("home_page_v4");
  const bool has_kl = f.Has("kl_home_page");
  const bool kl = has_kl && f.Flag("kl_home_page");
  const bool fire = f.Flag("fire_theme_event", false);
  if (f.ok() && fire && !has_theme) f.Fail("\"fire_theme_event\" needs a \"theme\"");
  if (f.ok() && !has_theme && !has_style && !has_v4 && !has_kl)
    f.Fail("needs at least one of \"theme\", \"main_ui_style\", \"home_page_v4\", "
           "\"kl_home_page\"");
  return [=](StepContext& ctx) {
    if (has_theme) host::ui_state::SetAppThemeType(theme);
    if (has_style) host::ui_state::SetMainUIStyle(style);
    if (has_v4) host::ui_state::SetHomePageUIVersion4(v4);
    if (has_kl) host::ui_state::SetKlHomePage(kl);
    // The client tells of a theme change through its theme model; the
    // scenario says when, so that a setting alone reaches no subscriber.
    if (fire) ctx.host().Model(kThemeModelId).FireWithoutPayload(kThemeEventChanged);
    return true;
  };
}

StepPlay HostValueSteps::ReadLocalized(StepFields& f) {
  const int id = static_cast<int>(f.Id("id", kMinInt32, kMaxInt32));
  const std::string text = f.Text("text");
  return [id, text](StepContext&) {
    host::SetLocalizedString(id, text);
    return true;
  };
}

StepPlay HostValueSteps::ReadStoreReview(StepFields& f) {
  const bool under_review = f.Flag("value");
  return [under_review](StepContext&) {
    host::common_utils::SetUnderReviewByStore(under_review);
    return true;
  };
}

StepPlay HostValueSteps::ReadLogLevel(StepFields& f) {
  const int level = static_cast<int>(f.Integer("value", 0, 7));
  return [level](StepContext&) {
    base::log::SetLogLevel(level);
    return true;
  };
}

StepPlay HostValueSteps::ReadServerTime(StepFields& f) {
  const uint64_t seconds = f.Unsigned("value");
  return [seconds](StepContext&) {
    host::clock::SetServerTime(seconds);
    return true;
  };
}

StepPlay HostValueSteps::ReadAdvance(StepFields& f) {
  const uint64_t ms = f.Unsigned("ms");
  return [ms](StepContext& ctx) {
    if (ctx.options().real_time && QCoreApplication::instance()) {
      WaitOnEventLoop(ms);
      // Whatever fell due by now has fired, whichever timer woke first.
      host::clock::Advance(0);
    } else {
      host::clock::Advance(ms);
    }
    ctx.Result({{"now_ms", host::clock::NowMs()}});
    return true;
  };
}

StepPlay HostValueSteps::ReadPump(StepFields& f) {
  const bool downloads = f.Flag("downloads", false);
  return [downloads](StepContext& ctx) {
    // Counted however they ran: with sockets in play, whether a task runs in
    // a turn of its own or inside Qt's loop depends on the machine's timing.
    const size_t ran_before = host::ui_thread::RanTaskCount();
    host::ui_thread::RunUntilIdle();
    if (QCoreApplication::instance()) {
      QCoreApplication::processEvents();
      // A host's own event loop deletes what was handed to deleteLater();
      // processEvents() at the outermost level never does.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (downloads && !AwaitDownloads(ctx)) return false;
    // What Qt's events set off is answered within the step too.
    if (!ctx.DeliverAnswers()) return false;
    ctx.Result({{"tasks", host::ui_thread::RanTaskCount() - ran_before}});
    return true;
  };
}

StepPlay HostValueSteps::ReadAdvertisementDir(StepFields& f) {
  const std::string dir = f.Text("dir");
  if (f.ok() && !dir.empty() && !IsInsideName(dir))
    f.Fail("field \"dir\": expected \"\" or a relative name without \"..\"", "dir");
  return [dir](StepContext& ctx) {
    if (dir.empty()) {
      host::common_utils::SetAdvertisementPath("");
      ctx.Result({{"dir", ""}});
      return true;
    }
    const std::string root = ctx.advertisement_dir();
    if (root.empty()) return ctx.Fail("no advertisement directory");
    const QString path =
        QDir::cleanPath(QDir(QString::fromStdString(root)).filePath(QString::fromStdString(dir)));
    if (!QDir().mkpath(path)) return ctx.Fail("cannot make " + dir);
    host::common_utils::SetAdvertisementPath(path.toStdString());
    ctx.Result({{"dir", path.toStdString()}});
    return true;
  };
}

StepPlay HostValueSteps::ReadModelCall(StepFields& f) {
  const ModuleCall c = ModuleCall::Read(f);
  const bool with_result = f.Flag("with_result", true);
  return [c, with_result](StepContext& ctx) {
    framework::ModelImpl* target = ModuleModel(ctx, c.model);
    if (!target) return false;
    const Variant argument = c.Argument();
    Variant out;
    const bool handled =
        target->Call(c.call, c.has_in ? &argument : nullptr, with_result ? &out : nullptr);
    Json result = {{"model", c.model}, {"call", c.call}, {"handled", handled}};
    if (with_result) result["result"] = ToJson(out);
    ctx.Result(std::move(result));
    return true;
  };
}

StepPlay HostValueSteps::ReadAsyncCall(StepFields& f) {
  const ModuleCall c = ModuleCall::Read(f);
  return [c](StepContext& ctx) {
    framework::ModelImpl* target = ModuleModel(ctx, c.model);
    if (!target) return false;
    const Variant argument = c.Argument();
    // The host only looks: a continuation would take the result away from
    // whoever attaches the module's own.
    const framework::ModelImpl::Future future =
        target->AsyncCall(c.call, c.has_in ? &argument : nullptr);
    const bool resolved =
        future && future->GetState() == base::future::FutureState::kResolved;
    Json result = {{"model", c.model}, {"call", c.call}, {"future", future != nullptr},
                   {"resolved", resolved}};
    if (resolved) {
      if (const Variant* value = future->result().value()) {
        result["value"] = ToJson(*value);
      } else {
        result["exception"] = future->result().exception() != nullptr;
      }
    }
    ctx.Result(std::move(result));
    return true;
  };
}

StepPlay HostValueSteps::ReadConfigure(StepFields& f) {
  const int model = static_cast<int>(f.Id("model", kMinInt32, kMaxInt32));
  const Json* id = f.Value("id");
  const Json* configure = f.Value("configure");
  const Json* version = f.Value("version");
  const auto state = static_cast<uint32_t>(
      f.Integer("state", 0, kMaxUint32, zorvansdk::kConfigureValueStateUpdated));
  if (!id) f.Fail("missing field \"id\"", "id");
  if (!configure) f.Fail("missing field \"configure\"", "configure");
  for (const auto& [name, value] :
       {std::pair<const char*, const Json*>{"id", id}, {"version", version}}) {
    if (value && !value->is_string() && !value->is_null())
      f.Fail(std::string("field \"") + name + "\": expected a string or null", name);
  }
  // Null fields reach the receiver as null texts.
  const bool id_null = !id || id->is_null();
  const std::string id_text = id && id->is_string() ? id->get<std::string>() : "";
  const bool configure_null = !configure || configure->is_null();
  const std::string configure_text =
      configure_null ? ""
      : configure->is_string() ? configure->get<std::string>()
                               : configure->dump();
  const bool version_null = !version || !version->is_string();
  const std::string version_text = version_null ? "" : version->get<std::string>();
  return [=](StepContext& ctx) {
    framework::ModelImpl* target = ModuleModel(ctx, model);
    if (!target) return false;
    // A direct call on the model's configure-value interface: no host
    // path hands that interface out and nothing registers it, so the runner
    // reaches it from the model the host holds (both are the module's one
    // object) and gives the value as the host would.
    auto* receiver = dynamic_cast<zorvansdk::IConfigureValueDelegate*>(target);
    if (!receiver)
      return ctx.Fail("model " + std::to_string(model) + " takes no configuration values");
    auto value_state = static_cast<zorvansdk::ConfigureValueState>(state);
    // "<server>" stands for the loopback server's address, as the trace
    // writes it.
    std::string text = configure_text;
    static const std::string kServer = "<server>";
    if (text.find(kServer) != std::string::npos) {
      LoopbackHttpServer* server = ctx.server();
      if (!server) return ctx.Fail("the loopback server does not listen");
      const std::string address = server->Url("");
      for (size_t at = text.find(kServer); at != std::string::npos;
           at = text.find(kServer, at + address.size())) {
        text.replace(at, kServer.size(), address);
      }
    }
    receiver->OnConfigureChange(id_null ? nullptr : id_text.c_str(),
                                configure_null ? nullptr : text.c_str(),
                                version_null ? nullptr : version_text.c_str(), value_state);
    ctx.Result({{"model", model}, {"state", static_cast<uint32_t>(value_state)}});
    return true;
  };
}

}  // namespace testing
}  // namespace host
