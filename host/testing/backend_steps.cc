/*
 * Reads the backend steps of a test scenario. Each reader checks its fields at read time and
 * returns a StepPlay closure that later acts on the fixture backend through the StepContext. A
 * route answers with a material, an envelope, a raw body or a transport failure, either set as the
 * path's route or queued once. Other steps hold, delay, refuse or release answers, or deliver a
 * push. Closures capture copies of values rather than pointers into the step's fields.
 */
#include "host/testing/backend_steps.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <utility>

#include "base/json/json_value.h"
#include "host/common/push_control.h"
#include "host/common/run_observer.h"
#include "host/testing/fixture_backend.h"
#include "host/testing/loopback_http_server.h"
#include "host/testing/material_fixture.h"
#include "host/testing/trace_recorder.h"
#include "util/crypto.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;

// Returns null after failing the step, so a play closure returns false at once when there is no
// backend.
FixtureBackend* Backend(StepContext& ctx) {
  if (!ctx.backend()) ctx.Fail("the fixture backend needs a QCoreApplication");
  return ctx.backend();
}

// A picture description for a material answer from {"file": ...} or
// {"served": ...}; false, with the reason in `error`, when the file cannot
// be read.
bool PictureFromFile(StepContext& ctx, const Json& source, std::string* description,
                     std::string* error) {
  // "served" is taken when both keys are present, but ReadBackendRoute already rejects that case
  // at read time.
  const bool served = source.contains("served");
  const std::string name = source.value(served ? "served" : "file", "");
  QFile file(QString::fromStdString(ctx.ScenarioFile(name)));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "cannot read " + name;
    return false;
  }
  const QByteArray bytes = file.readAll();
  std::string url;
  if (served) {
    LoopbackHttpServer* server = ctx.server();
    if (!server) {
      *error = "the loopback server does not listen";
      return false;
    }
    // The file is served at its own name, e.g. "egg.png" at "/egg.png", and the served URL is
    // passed to AliasServedDigest.
    const std::string path = "/" + name;
    server->Serve(path, bytes.toStdString());
    url = server->Url(path);
    ctx.AliasServedDigest(url);
  } else {
    url = "file://" + file.fileName().toStdString();
  }
  PictureFixture picture;
  picture.url = url;
  // The MD5 is of the file's bytes, whether the picture is served or read as a file URL.
  picture.md5 = util::crypto::Md5(bytes.constData(), static_cast<size_t>(bytes.size()));
  const std::string suffix = QFileInfo(file).suffix().toLower().toStdString();
  // An explicit format wins; otherwise the lower-cased suffix is used, or png when the file has
  // none.
  picture.format = source.value("format", suffix.empty() ? std::string("png") : suffix);
  *description = PictureDescription(picture);
  return true;
}

}  // namespace

const std::vector<StepKind>& BackendSteps::Kinds() {
  // The list is never destroyed, so it stays valid even during static destruction.
  static const auto* kinds = new std::vector<StepKind>{
      {"push", &ReadPush},
      {"backend_route", &ReadBackendRoute},
      {"backend_hold", &ReadBackendHold},
      {"backend_delay", &ReadBackendDelay},
      {"backend_refuse", &ReadBackendRefuse},
      {"backend_release", &ReadBackendRelease},
  };
  return *kinds;
}

StepPlay BackendSteps::ReadPush(StepFields& f) {
  const auto type = static_cast<int32_t>(f.Integer("type", kMinInt32, kMaxInt32));
  const Json* payload = f.Value("payload");
  const std::string text = f.Text("text", "");
  f.OneOf("payload", "text");
  // The payload, when given, is sent as its compact JSON text; otherwise text is sent, empty by
  // default.
  const std::string sent = payload ? payload->dump() : text;
  return [type, sent](StepContext& ctx) {
    // The result reports the delegate count that DeliverPush returns.
    const size_t delegates = host::push::DeliverPush(type, sent);
    ctx.Result({{"delegates", delegates}});
    return true;
  };
}

StepPlay BackendSteps::ReadBackendRoute(StepFields& f) {
  const std::string path = f.Text("path");
  const auto status = static_cast<int32_t>(f.Integer("status", 0, 999, 200));
  const Json* body = f.Value("body");
  const Json* material = f.Object("material", /*required=*/false);
  const Json* envelope = f.Object("envelope", /*required=*/false);
  const bool once = f.Flag("once", false);
  const int answers =
      (body ? 1 : 0) + (f.Has("material") ? 1 : 0) + (f.Has("envelope") ? 1 : 0);
  // At most one kind of answer is allowed; with none, a status alone becomes a transport failure
  // at play time.
  if (answers > 1) f.Fail("takes at most one of \"body\", \"material\" and \"envelope\"");
  if (answers == 0 && !f.Has("status"))
    f.Fail("needs one of \"body\", \"material\", \"envelope\" or \"status\"");
  if (envelope) {
    const Json* code = nullptr;
    for (auto it = envelope->begin(); it != envelope->end(); ++it) {
      if (it.key() == "code") {
        code = &it.value();
      } else if (it.key() == "msg") {
        if (!it->is_string()) f.Fail("envelope \"msg\": expected a string", "envelope");
      } else if (it.key() != "data") {
        f.Fail("envelope: unknown field \"" + it.key() + "\"", "envelope");
      }
    }
    if (!code) {
      f.Fail("envelope: missing field \"code\"", "envelope");
    } else if (!code->is_number_integer()) {
      f.Fail("envelope \"code\": expected an integer", "envelope");
    }
  }
  if (material) {
    for (auto it = material->begin(); it != material->end(); ++it) {
      if (!it->is_object()) continue;
      const bool file = it->contains("file");
      const bool served = it->contains("served");
      // Each object entry needs exactly one of file and served, and only string fields among file,
      // served and format. Entries that are not objects set plain keys, or remove them when null.
      bool fits = file != served;
      for (auto field = it->begin(); field != it->end() && fits; ++field) {
        fits = (field.key() == "file" || field.key() == "served" || field.key() == "format") &&
               field->is_string();
      }
      if (!fits) {
        f.Fail("material \"" + it.key() +
                   "\": a picture is {\"file\": name} or {\"served\": name}, "
                   "with an optional \"format\"",
               "material");
      }
    }
  }
  const bool has_body = body != nullptr;
  const Json body_value = body ? *body : Json();
  const Json material_value = material ? *material : Json();
  const Json envelope_value = envelope ? *envelope : Json();
  return [=](StepContext& ctx) {
    FixtureBackend* backend = Backend(ctx);
    if (!backend) return false;
    // Making the backend's answer touches nothing of the module's.
    const host::ScopedStandInWork stand_in;
    BackendReply reply;
    if (material_value.is_object()) {
      // A complete easter egg, with the keys the step gives replaced and
      // those it sets to null left out; a picture named by a file is
      // described from that file.
      Json data = MaterialData(MaterialFixture()).raw();
      for (auto it = material_value.begin(); it != material_value.end(); ++it) {
        if (it->is_null()) {
          data.erase(it.key());
        } else if (it->is_object()) {
          std::string description;
          std::string error;
          if (!PictureFromFile(ctx, *it, &description, &error))
            return ctx.Fail("material \"" + it.key() + "\": " + error);
          data[it.key()] = description;
        } else {
          data[it.key()] = it.value();
        }
      }
      // A material answer is always an envelope with code 0 and msg "ok", at the step's status,
      // 200 by default.
      reply = BackendReply::Envelope(0, "ok", base::json::JsonValue(data), status);
    } else if (envelope_value.is_object()) {
      reply = BackendReply::Envelope(envelope_value.at("code").get<int64_t>(),
                                     envelope_value.value("msg", ""),
                                     base::json::JsonValue(envelope_value.value("data", Json())),
                                     status);
    } else if (has_body) {
      reply = BackendReply::Raw(
          status, body_value.is_string() ? body_value.get<std::string>() : body_value.dump());
    } else {
      // Only a status was given, so the reply is a transport failure carrying that status.
      reply = BackendReply::TransportFailure(status);
    }
    // once queues the reply through QueueReply instead of setting the path's route.
    if (once) {
      backend->QueueReply(path, std::move(reply));
    } else {
      backend->SetRoute(path, std::move(reply));
    }
    return true;
  };
}

StepPlay BackendSteps::ReadBackendHold(StepFields& f) {
  const bool hold = f.Flag("value");
  return [hold](StepContext& ctx) {
    FixtureBackend* backend = Backend(ctx);
    if (!backend) return false;
    backend->SetHoldReplies(hold);
    return true;
  };
}

StepPlay BackendSteps::ReadBackendDelay(StepFields& f) {
  const uint64_t ms = f.Unsigned("ms");
  return [ms](StepContext& ctx) {
    FixtureBackend* backend = Backend(ctx);
    if (!backend) return false;
    backend->SetReplyDelayMs(ms);
    return true;
  };
}

StepPlay BackendSteps::ReadBackendRefuse(StepFields& f) {
  // The count defaults to 1.
  const uint64_t count = f.Unsigned("count", 1);
  return [count](StepContext& ctx) {
    FixtureBackend* backend = Backend(ctx);
    if (!backend) return false;
    backend->RefuseNextRuns(count);
    return true;
  };
}

StepPlay BackendSteps::ReadBackendRelease(StepFields& f) {
  const bool some = f.Has("count");
  const uint64_t count = f.Unsigned("count", 0);
  const bool listed = f.Has("requests");
  if (listed && some) f.Fail("takes \"count\" or \"requests\", not both");
  // Requests are named by trace sequence numbers, which are turned into backend ids through the
  // trace at play time.
  const std::vector<uint64_t> seqs = f.Numbers("requests", "request");
  return [some, count, listed, seqs](StepContext& ctx) {
    FixtureBackend* backend = Backend(ctx);
    if (!backend) return false;
    size_t released = 0;
    if (listed) {
      // Each must wait before any goes, so that a step that fails sends
      // none.
      const std::vector<uint64_t> held = backend->HeldRequestIds();
      std::vector<uint64_t> ids;
      for (uint64_t seq : seqs) {
        const uint64_t id = ctx.trace().RequestIdOf(seq);
        if (id == 0) return ctx.Fail("no request " + std::to_string(seq) + " was made");
        // A request that is not held, or is named twice, fails the step; requests [3, 3] fail on
        // the second 3.
        if (std::find(held.begin(), held.end(), id) == held.end() ||
            std::find(ids.begin(), ids.end(), id) != ids.end()) {
          return ctx.Fail("no answer to request " + std::to_string(seq) + " is held");
        }
        ids.push_back(id);
      }
      for (uint64_t id : ids) released += backend->Release(id) ? 1 : 0;
    } else if (some) {
      const std::vector<uint64_t> held = backend->HeldRequestIds();
      // Fewer held than count fails without releasing any; otherwise the first count ids in
      // HeldRequestIds order are released.
      if (held.size() < count) {
        return ctx.Fail(std::to_string(count) + " answers to release, " +
                        std::to_string(held.size()) + " held");
      }
      for (size_t i = 0; i < count; ++i) released += backend->Release(held[i]) ? 1 : 0;
    } else {
      // With neither count nor requests, every held answer is released.
      released = backend->ReleaseAll();
    }
    // The result reports how many answers were released and how many are still held.
    ctx.Result({{"released", released}, {"held", backend->HeldCount()}});
    return true;
  };
}

}  // namespace testing
}  // namespace host
