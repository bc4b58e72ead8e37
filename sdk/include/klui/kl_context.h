// Contexts: what a library object (a value, a modifier) owns. An object
// hands its context on when it is consumed, so that the receiver owns it and
// the source is left empty.
#ifndef KLUI_KL_CONTEXT_H_
#define KLUI_KL_CONTEXT_H_

#include "klui/observable.h"

class KLContext {
 public:
  KLContext() = default;
  KLContext(const KLContext&) = delete;
  KLContext& operator=(const KLContext&) = delete;
  virtual ~KLContext() = default;
};

class KLContextObject {
 public:
  KLContextObject() = default;
  explicit KLContextObject(KLContext* context) : context_(context) {}
  KLContextObject(KLContextObject&& other) noexcept : context_(other.context_) {
    other.context_ = nullptr;
  }
  KLContextObject& operator=(KLContextObject&& other) noexcept {
    if (this != &other) {
      delete context_;
      context_ = other.context_;
      other.context_ = nullptr;
    }
    return *this;
  }
  KLContextObject(const KLContextObject&) = delete;
  KLContextObject& operator=(const KLContextObject&) = delete;
  virtual ~KLContextObject() { delete context_; }

  KLContext* context() const { return context_; }
  bool HasContext() const { return context_ != nullptr; }
  // Owns the given context from now on, dropping its own.
  void AttachContext(KLContext* context) {
    if (context == context_) return;
    delete context_;
    context_ = context;
  }
  // Takes the other's context; the other is left without one, so that the
  // ResetContext that follows never frees what this object now owns.
  void MoveContext(KLContextObject& other) {
    if (&other == this) return;
    AttachContext(other.context_);
    other.context_ = nullptr;
  }
  // Drops the context this object holds, if any.
  void ResetContext() { AttachContext(nullptr); }

 private:
  KLContext* context_ = nullptr;
};

// The context of a value: exactly one observable.
class KLValueContext : public KLContext {
 public:
  KLValueContext() = default;
  explicit KLValueContext(KLObservableObject value) : observable(std::move(value)) {}
  KLObservableObject observable;
};

#endif  // KLUI_KL_CONTEXT_H_
