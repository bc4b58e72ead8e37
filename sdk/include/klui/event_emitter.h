// A view's event handlers by event id. Emitting runs every handler of the
// id in the order they were added.
#ifndef KLUI_EVENT_EMITTER_H_
#define KLUI_EVENT_EMITTER_H_

#include <functional>
#include <map>
#include <vector>

#include "base/variant/variant.h"

namespace klui {

class EventEmitter {
 public:
  using Handler = std::function<void(const base::variant::Variant* args,
                                     base::variant::Variant* result)>;

  EventEmitter();
  EventEmitter(const EventEmitter&) = delete;
  EventEmitter& operator=(const EventEmitter&) = delete;
  ~EventEmitter();

  // An empty handler is not added.
  void AddHandler(long id, Handler handler);
  bool HasHandler(long id) const;
  // False when no handler of the id ran.
  bool Emit(long id, const base::variant::Variant* args, base::variant::Variant* result);

 private:
  std::map<long, std::vector<Handler>> handlers_;
};

}  // namespace klui

#endif  // KLUI_EVENT_EMITTER_H_
