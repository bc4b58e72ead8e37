// The typed interface of the easter-egg business model: five calls that
// arrive by id through Call and go to five typed operations, six typed
// events, the parameter records of the calls and the payload records of the
// events.
#ifndef ADVERTISEMENTS_EASTER_EGG_TYPED_BIZ_MODEL_INMEETING_ADVERTISEMENTS_H_
#define ADVERTISEMENTS_EASTER_EGG_TYPED_BIZ_MODEL_INMEETING_ADVERTISEMENTS_H_

#include <cstdint>
#include <string>

#include "base/variant/variant.h"
#include "framework/model/model_impl.h"

namespace TypedBizModel {
namespace InmeetingAdvertisements {

// Calls.
inline constexpr int kInvokeOpenAdvertisements = 0x1d483735;
inline constexpr int kInvokeConfirmOpenThirdApp = 0x3e7eb3fd;
inline constexpr int kInvokeClickCloseEasterEgg = 0x088bb338;
inline constexpr int kInvokeEasterEggAnimationDidEnd = 0x12b9f4c2;
inline constexpr int kInvokeAlertViewDidShow = 0x371572aa;

// Events.
inline constexpr unsigned kNotifyShowEasterEggToast = 0x0c9b8005;
inline constexpr unsigned kNotifyShowPendant = 0x0371b075;
inline constexpr unsigned kNotifyHideEasterEgg = 0x449190fc;
inline constexpr unsigned kNotifyOpenMiniProgram = 0x194247d0;
inline constexpr unsigned kNotifyOpenWebPage = 0x3251ed39;
inline constexpr unsigned kNotifyShowOpenThirdAppAlert = 0x423a3329;

// Typed fields of a record; a null record becomes a map with its first field.
void SetStringField(base::variant::Variant* record, const std::string& key,
                    const std::string& text);
void SetUint32Field(base::variant::Variant* record, const std::string& key,
                    uint32_t value);
// The default stands for a null or absent value only.
std::string GetStringField(const base::variant::Variant* record,
                           const std::string& key, const std::string& def);
uint32_t GetUint32Field(const base::variant::Variant* record,
                        const std::string& key, uint32_t def);
std::string VariantAsString(const base::variant::Variant& value);
uint32_t VariantAsUint32(const base::variant::Variant& value);

// Parameter of InvokeOpenAdvertisements: "type", the click hotspot.
class OpenAdvertisementsParams : public base::variant::Variant {
 public:
  static uint32_t GetType(const base::variant::Variant* params);
  void SetType(uint32_t type);
};

// Parameter of InvokeClickCloseEasterEgg and InvokeEasterEggAnimationDidEnd:
// "type", the ui type.
class AdvertisementsUITypeParams : public base::variant::Variant {
 public:
  static uint32_t GetType(const base::variant::Variant* params);
  void SetType(uint32_t type);
};

// Payload of NotifyShowEasterEggToast.
class EasterEggToastUIData : public base::variant::Variant {
 public:
  void SetContent(const std::string& text);
  void SetContentColor(const std::string& color);
  void SetLinkText(const std::string& text);
  void SetLinkTextColor(const std::string& color);
  void SetBackgroundColor(const std::string& color);
  void SetAnimationImgPath(const std::string& path);
  void SetAnimationImgFmt(uint32_t fmt);
  void SetAdvLogoText(const std::string& text);
  void SetAdvLogoTextColor(const std::string& color);
  std::string GetAnimationImgPath() const;
};

// Payload of NotifyShowPendant.
class EasterEggPendantUIData : public base::variant::Variant {
 public:
  void SetImgPath(const std::string& path);
  void SetImgFmt(uint32_t fmt);
  void SetAdvLogoText(const std::string& text);
  void SetAdvLogoTextColor(const std::string& color);
};

// Payload of NotifyOpenWebPage.
class OpenWebPageUIData : public base::variant::Variant {
 public:
  void SetRedirectHref(const std::string& href);
};

// Payload of NotifyOpenMiniProgram.
class OpenMiniProgramUIData : public base::variant::Variant {
 public:
  void SetOriginalId(const std::string& id);
  void SetOriginalUrl(const std::string& url);
};

class ModelImpl : public framework::ModelImpl {
 public:
  using Variant = base::variant::Variant;

  ModelImpl();
  ~ModelImpl() override;

  // The parameter is passed on unread: checking it is the operation's part.
  bool Call(int id, const Variant* params, Variant* result) override;
  // Typed calls have no asynchronous form: a resolved, empty answer.
  Future AsyncCall(int id, const Variant* params) override;

  virtual bool InvokeOpenAdvertisements(const Variant* params,
                                        Variant* result) = 0;
  virtual bool InvokeConfirmOpenThirdApp(const Variant* params,
                                         Variant* result) = 0;
  virtual bool InvokeClickCloseEasterEgg(const Variant* params,
                                         Variant* result) = 0;
  virtual bool InvokeEasterEggAnimationDidEnd(const Variant* params,
                                              Variant* result) = 0;
  virtual bool InvokeAlertViewDidShow(const Variant* params,
                                      Variant* result) = 0;

  // One FireEvent each; the subscribers run inside the call.
  void NotifyShowEasterEggToast(const EasterEggToastUIData* data);
  void NotifyShowPendant(const EasterEggPendantUIData* data);
  void NotifyHideEasterEgg();
  void NotifyOpenWebPage(const OpenWebPageUIData* data);
  void NotifyOpenMiniProgram(const OpenMiniProgramUIData* data);
  void NotifyShowOpenThirdAppAlert(const Variant* payload);
};

}  // namespace InmeetingAdvertisements
}  // namespace TypedBizModel

#endif  // ADVERTISEMENTS_EASTER_EGG_TYPED_BIZ_MODEL_INMEETING_ADVERTISEMENTS_H_
