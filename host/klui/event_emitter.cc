#include "klui/event_emitter.h"

#include <utility>

namespace klui {

EventEmitter::EventEmitter() = default;
EventEmitter::~EventEmitter() = default;

void EventEmitter::AddHandler(long id, Handler handler) {
  if (handler) handlers_[id].push_back(std::move(handler));
}

bool EventEmitter::HasHandler(long id) const {
  auto it = handlers_.find(id);
  return it != handlers_.end() && !it->second.empty();
}

bool EventEmitter::Emit(long id, const base::variant::Variant* args,
                        base::variant::Variant* result) {
  auto it = handlers_.find(id);
  if (it == handlers_.end() || it->second.empty()) return false;
  // A copy: a handler may add handlers, or take the view (and this
  // emitter) down; the copy keeps the handlers alive until they return.
  const std::vector<Handler> handlers = it->second;
  for (const Handler& handler : handlers) handler(args, result);
  return true;
}

}  // namespace klui
