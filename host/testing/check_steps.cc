/*
 * Registers expect as the one check step kind; its reader checks the fields once and returns a
 * play that counts trace entries of one kind. An entry counts when every key of the optional match
 * object is present in it and equal by JsonEqual. The play records the count as its result before
 * judging it, so a failing step still reports what it found.
 */
#include "host/testing/check_steps.h"

#include <sstream>
#include <string>

#include "host/testing/trace_recorder.h"

namespace host {
namespace testing {

using Json = nlohmann::ordered_json;

const std::vector<StepKind>& CheckSteps::Kinds() {
  static const auto* kinds = new std::vector<StepKind>{
      {"expect", &ReadExpect},
  };
  return *kinds;
}

StepPlay CheckSteps::ReadExpect(StepFields& f) {
  const std::string kind = f.Text("entry");
  const Json* given = f.Object("match", /*required=*/false);
  const Json match = given ? *given : Json();
  // With "count" the number must match exactly, so "count": 0 demands that nothing matches;
  // without it, at least one entry must match.
  const bool exact = f.Has("count");
  const auto count = static_cast<size_t>(f.Unsigned("count", 0));
  const std::string since = f.Text("since", "step");
  if (since != "step" && since != "start")
    f.Fail("field \"since\": expected \"step\" or \"start\"", "since");
  return [kind, match, exact, count, since](StepContext& ctx) {
    const std::vector<Json>& entries = ctx.Entries();
    // The chosen mark minus the context's entries mark gives the index in Entries() where counting
    // starts.
    const size_t from = (since == "step" ? ctx.mark() : ctx.scenario_mark()) - ctx.entries_mark();
    size_t found = 0;
    for (size_t i = from; i < entries.size(); ++i) {
      const Json& entry = entries[i];
      if (!entry.is_object() || entry.value("kind", "") != kind) continue;
      bool matches = true;
      if (match.is_object()) {
        // Each field as a whole; objects inside match by their keys, in
        // whatever order either side writes them.
        for (auto it = match.begin(); it != match.end() && matches; ++it) {
          auto field = entry.find(it.key());
          matches = field != entry.end() && JsonEqual(*field, it.value());
        }
      }
      if (matches) ++found;
    }
    ctx.Result({{"found", found}});
    if (exact ? found != count : found == 0) {
      std::ostringstream why;
      // Example: exact with count 1 reads "expected 1 "x" entry", and count 2 reads "expected 2
      // "x" entries".
      why << "expected " << (exact ? std::to_string(count) : "at least one") << " \"" << kind
          << "\" entr" << (exact && count == 1 ? "y" : "ies");
      if (match.is_object()) why << " matching " << match.dump();
      why << (since == "step" ? " since the previous step" : " since the scenario began") << ", found "
          << found;
      return ctx.Fail(why.str());
    }
    return true;
  };
}

}  // namespace testing
}  // namespace host
