// The host's model base: models talk by numbered calls and fire numbered
// events to their subscribers.
#ifndef FRAMEWORK_MODEL_MODEL_IMPL_H_
#define FRAMEWORK_MODEL_MODEL_IMPL_H_

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/location.h"
#include "base/variant/variant.h"

namespace base {
namespace future {
template <class T>
class FutureClient;
}  // namespace future
}  // namespace base

namespace host {
class ModelImplAccess;
}  // namespace host

namespace framework {

class ModelImpl {
 public:
  using EventCallback = std::function<void(const base::variant::Variant*)>;
  using Future = std::shared_ptr<base::future::FutureClient<base::variant::Variant>>;

  ModelImpl();
  ModelImpl(const ModelImpl&) = delete;
  ModelImpl& operator=(const ModelImpl&) = delete;
  virtual ~ModelImpl();

  virtual void Init();
  virtual void UnInit();
  virtual void Subscribe(unsigned event, unsigned long observer,
                         EventCallback callback);
  virtual void SubscribeWithLocation(unsigned event, unsigned long observer,
                                     std::unique_ptr<EventCallback> callback,
                                     const base::Location& location);
  virtual void Unsubscribe(unsigned event, unsigned long observer);
  // Drops every subscription of observer on this model.
  virtual void Unsubscribe(unsigned long observer);
  // True when the id was handled and out (when given) holds the answer.
  virtual bool Call(int id, const base::variant::Variant* in,
                    base::variant::Variant* out);
  // The answer arrives later as events of this model.
  virtual bool P2PCall(int id, unsigned long observer,
                       const base::variant::Variant* in,
                       base::variant::Variant* out);
  virtual Future AsyncCall(int id, const base::variant::Variant* in);
  virtual int type() const;
  virtual base::variant::Variant GetStateOf(int state) const;

  // Delivers to the subscribers of event as they stand when it starts;
  // a subscriber removed during the delivery is skipped, and the model may
  // be destroyed by a subscriber.
  void FireEvent(unsigned event, const base::variant::Variant* payload);

  // The id the host or the provider knows this model by (0 when none).
  int model_id() const { return model_id_; }
  void set_model_id(int id) { model_id_ = id; }

  // Stand-in host: sees every event a model fires, before delivery.
  using FireObserver =
      std::function<void(const ModelImpl&, unsigned, const base::variant::Variant*)>;
  static void SetFireObserver(FireObserver observer);

  size_t SubscriberCount(unsigned event) const;
  size_t SubscriptionCountOf(unsigned long observer) const;
  size_t TotalSubscriptionCount() const;

 private:
  friend class host::ModelImplAccess;

  struct Subscription {
    unsigned long observer;
    std::shared_ptr<EventCallback> callback;
    std::shared_ptr<bool> alive;
    // Whether the subscriber is the module (the stand-in's unload sweep).
    bool by_module;
  };
  std::map<unsigned, std::vector<Subscription>> subscriptions_;
  int model_id_ = 0;
};

}  // namespace framework

#endif  // FRAMEWORK_MODEL_MODEL_IMPL_H_
