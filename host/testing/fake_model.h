// A scripted host model: answers calls from a table or a function, records
// every call with a copy of its argument, and fires events on demand.
#ifndef HOST_TESTING_FAKE_MODEL_H_
#define HOST_TESTING_FAKE_MODEL_H_

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "base/variant/variant.h"
#include "framework/model/model_impl.h"

namespace host {
namespace testing {

class FakeModel : public framework::ModelImpl {
 public:
  using Variant = base::variant::Variant;
  // Writes the answer into out (when given) and says whether it handled it.
  using Handler = std::function<bool(const Variant* in, Variant* out)>;

  struct CallRecord {
    int id = 0;
    std::optional<Variant> in;  // empty when the caller sent no argument
    bool with_result = false;
    bool p2p = false;
    unsigned long observer = 0;
  };

  explicit FakeModel(int model_id) { set_model_id(model_id); }

  // Sees every call any fake model takes (the demo trace).
  using CallObserver = std::function<void(const FakeModel&, const CallRecord&)>;
  static void SetCallObserver(CallObserver observer);

  // The answer is written into the result while handled, or always with
  // `written`: a host call may answer false and still fill the result.
  void SetCallAnswer(int call_id, Variant answer, bool handled = true);
  void SetCallAnswer(int call_id, Variant answer, bool handled, bool written);
  void SetCallHandler(int call_id, Handler handler);
  void ClearCallAnswer(int call_id);

  const std::vector<CallRecord>& calls() const { return calls_; }
  std::vector<CallRecord> CallsOf(int call_id) const;
  void ClearCalls() { calls_.clear(); }

  void Fire(unsigned event, const Variant& payload) { FireEvent(event, &payload); }
  void FireWithoutPayload(unsigned event) { FireEvent(event, nullptr); }

  bool Call(int id, const Variant* in, Variant* out) override;
  bool P2PCall(int id, unsigned long observer, const Variant* in,
               Variant* out) override;

 private:
  bool Answer(int id, const Variant* in, Variant* out);

  std::map<int, Handler> handlers_;
  std::vector<CallRecord> calls_;
};

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_FAKE_MODEL_H_
