/*
 * Records every Call and P2PCall, hands each record to the process-wide observer if one is set,
 * and then answers from the handler table keyed by call id. An id with no handler answers false
 * and leaves out untouched. Fixed answers are turned into handlers, so fixed answers and custom
 * handlers share one table, and each new one replaces the last for its id.
 */
#include "host/testing/fake_model.h"

namespace host {
namespace testing {
namespace {
FakeModel::CallObserver& GetCallObserver() {
  // Never freed, and shared by every FakeModel in the process.
  static auto* observer = new FakeModel::CallObserver();
  return *observer;
}
}  // namespace

void FakeModel::SetCallObserver(CallObserver observer) {
  GetCallObserver() = std::move(observer);
}

void FakeModel::SetCallAnswer(int call_id, Variant answer, bool handled) {
  SetCallAnswer(call_id, std::move(answer), handled, handled);
}

void FakeModel::SetCallAnswer(int call_id, Variant answer, bool handled, bool written) {
  // With handled false and written true, the answer is copied into out but the call still returns
  // false.
  handlers_[call_id] = [answer = std::move(answer), handled, written](const Variant*,
                                                                      Variant* out) {
    if (written && out) *out = answer;
    return handled;
  };
}

void FakeModel::SetCallHandler(int call_id, Handler handler) {
  handlers_[call_id] = std::move(handler);
}

void FakeModel::ClearCallAnswer(int call_id) { handlers_.erase(call_id); }

std::vector<FakeModel::CallRecord> FakeModel::CallsOf(int call_id) const {
  std::vector<CallRecord> out;
  for (const CallRecord& c : calls_) {
    if (c.id == call_id) out.push_back(c);
  }
  return out;
}

bool FakeModel::Answer(int id, const Variant* in, Variant* out) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return false;
  // If the handler replaces its own entry, the map's function object would be destroyed while
  // running; the copy keeps it alive for the call.
  Handler handler = it->second;  // the handler may replace itself
  return handler(in, out);
}

bool FakeModel::Call(int id, const Variant* in, Variant* out) {
  CallRecord record;
  record.id = id;
  if (in) record.in = *in;
  record.with_result = out != nullptr;
  // The observer sees the record before it is stored and before the call is answered.
  if (GetCallObserver()) GetCallObserver()(*this, record);
  calls_.push_back(std::move(record));
  return Answer(id, in, out);
}

bool FakeModel::P2PCall(int id, unsigned long observer, const Variant* in,
                        Variant* out) {
  CallRecord record;
  record.id = id;
  if (in) record.in = *in;
  record.with_result = out != nullptr;
  record.p2p = true;
  record.observer = observer;
  if (GetCallObserver()) GetCallObserver()(*this, record);
  calls_.push_back(std::move(record));
  return Answer(id, in, out);
}

}  // namespace testing
}  // namespace host
