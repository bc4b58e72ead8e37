// A typed reactive value: a handle over one observable whose payload is a
// variant; T only decides how that variant is written and read. A value
// passed as an rvalue is consumed and left empty.
#ifndef KLUI_KL_VALUE_H_
#define KLUI_KL_VALUE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/variant/variant.h"
#include "framework/observable/mutable_observable.h"
#include "klui/kl_context.h"
#include "klui/observable.h"
#include "klui/value_codec.h"

template <class T>
class KLValue;

namespace klui {
namespace internal {
template <class V>
struct IsKLValue : std::false_type {};
template <class T>
struct IsKLValue<KLValue<T>> : std::true_type {};

// Plain values that convert to T make a constant; C strings have their own
// constructor, which reads null as "".
template <class T, class V>
inline constexpr bool kConvertsToValue =
    !IsKLValue<std::decay_t<V>>::value &&
    !std::is_same_v<std::decay_t<V>, T> &&
    !std::is_same_v<std::decay_t<V>, KLObservableObject> &&
    !(std::is_same_v<T, std::string> &&
      (std::is_same_v<std::decay_t<V>, const char*> ||
       std::is_same_v<std::decay_t<V>, char*>)) &&
    std::is_convertible_v<V, T>;
}  // namespace internal
}  // namespace klui

template <class T>
class KLValue : public KLContextObject {
 public:
  using Variant = base::variant::Variant;
  using ValueType = T;

  // An empty value: no context, reads as the neutral value.
  KLValue() = default;
  // A constant.
  KLValue(const T& value) {  // NOLINT(google-explicit-constructor)
    AttachContext(new KLValueContext());
    Context()->observable = KLObservableObject(KLValueCodec<T>::Write(value));
  }
  template <class V, std::enable_if_t<klui::internal::kConvertsToValue<T, V>, int> = 0>
  KLValue(V&& value)  // NOLINT(google-explicit-constructor)
      : KLValue(T(std::forward<V>(value))) {}
  template <class U = T, std::enable_if_t<std::is_same_v<U, std::string>, int> = 0>
  KLValue(const char* text)  // NOLINT(google-explicit-constructor)
      : KLValue(std::string(text ? text : "")) {}
  explicit KLValue(KLObservableObject observable) {
    AttachContext(new KLValueContext(std::move(observable)));
  }
  // Follows the observable without keeping it alive.
  explicit KLValue(std::weak_ptr<framework::MutableObservable> follow)
      : KLValue(KLObservableObject(std::move(follow))) {}
  template <class S>
  explicit KLValue(const std::shared_ptr<framework::KLMutableValue<S>>& state)
      : KLValue(std::weak_ptr<framework::MutableObservable>(state)) {}

  // A copy follows the same source in a context of its own.
  KLValue(const KLValue& other) : KLContextObject() {
    AttachContext(new KLValueContext(other.observable().Clone()));
  }
  KLValue& operator=(const KLValue& other) {
    if (this != &other) AttachContext(new KLValueContext(other.observable().Clone()));
    return *this;
  }
  KLValue(KLValue&&) noexcept = default;
  KLValue& operator=(KLValue&&) noexcept = default;

  bool IsEmpty() const { return !HasContext(); }
  const KLObservableObject& observable() const {
    // An empty observable holds nothing, so it is never destroyed and a late
    // reader at exit still finds it; made in the library's own storage, it
    // goes with the library when it is unloaded.
    alignas(KLObservableObject) static unsigned char none_storage[sizeof(KLObservableObject)];
    static const KLObservableObject* const kNone = new (none_storage) KLObservableObject();
    KLValueContext* context = Context();
    return context ? context->observable : *kNone;
  }
  // Moves the observable out; the value is left empty.
  KLObservableObject TakeObservable() {
    KLValueContext* context = Context();
    KLObservableObject taken = context ? std::move(context->observable) : KLObservableObject();
    ResetContext();
    return taken;
  }
  // The current value, read by T's rule.
  T Get() const { return KLValueCodec<T>::Read(observable().value()); }

  // Each typed function is copied into the untyped one, which reads the
  // input by this type's rule and writes the result by U's. The source is
  // left unchanged. The option is reserved (0).
  template <class U>
  KLValue<U> Map(std::function<U(const T&)> function, int option = 0) const {
    KLObservableObject mapped = observable().Map(
        [function](const Variant& in) -> Variant {
          return KLValueCodec<U>::Write(function(KLValueCodec<T>::Read(in)));
        },
        option);
    return KLValue<U>(std::move(mapped));
  }
  // Follows the value that the function returns for the current value.
  template <class U>
  KLValue<U> FlatMap(std::function<KLValue<U>(const T&)> function, int option = 0) const {
    KLObservableObject mapped = observable().FlatMap(
        [function](const Variant& in) -> KLObservableObject {
          KLValue<U> inner = function(KLValueCodec<T>::Read(in));
          return inner.TakeObservable();
        },
        option);
    return KLValue<U>(std::move(mapped));
  }
  // The named member of a map value, given as length and characters;
  // consumes this value.
  template <class R>
  KLValue<R> Field(size_t length, const char* chars) && {
    static_assert(std::is_same_v<T, Variant>, "Field reads members of variant values");
    KLObservableObject source = TakeObservable();
    std::string name = chars ? std::string(chars, length) : std::string();
    return KLValue<R>(source.Field(std::move(name), 0));
  }

 private:
  KLValueContext* Context() const { return static_cast<KLValueContext*>(context()); }
};

namespace klui {
namespace internal {
template <class R, class... A, class F, size_t... I>
base::variant::Variant ApplyZip(const F& function,
                                const std::vector<const base::variant::Variant*>& in,
                                std::index_sequence<I...>) {
  const base::variant::Variant& empty = framework::GetEmptyVariant();
  return KLValueCodec<R>::Write(function(
      KLValueCodec<A>::Read(I < in.size() && in[I] ? *in[I] : empty)...));
}
}  // namespace internal
}  // namespace klui

struct KLOperators {
  // Consumes one value per input; element i of the untyped input belongs to
  // argument i. The function object is any callable of (const A&...) -> R.
  template <class R, class... A, class F>
  static KLValue<R> Zip(KLValue<A>&&... values, F&& function, int option = 0) {
    using Function = std::decay_t<F>;
    KLObservableObject zipped = KLObservableObject::Zip(
        {values.TakeObservable()...},
        [function = Function(std::forward<F>(function))](
            std::vector<const base::variant::Variant*> in) -> base::variant::Variant {
          return klui::internal::ApplyZip<R, A...>(function, in,
                                                   std::index_sequence_for<A...>{});
        },
        option);
    return KLValue<R>(std::move(zipped));
  }
};

template <class T>
using KLMutableValue = framework::KLMutableValue<T>;

#endif  // KLUI_KL_VALUE_H_
