/*
 * Reads and writes named fields on Variant records, and tolerates null records, missing keys and
 * loosely typed values. The typed param and UI-data records each set fixed keys through these
 * helpers; they are Variants themselves, so they travel as plain payloads. ModelImpl sends call
 * ids to its Invoke methods and fires each Notify under the event id the view model subscribes to.
 * The keys written here, such as "type" and "redirect_href", are the ones the view model reads.
 */
#include "advertisements/easter_egg/typed_biz_model_inmeeting_advertisements.h"

#include "base/future/future_client.h"
#include "base/strings/number_text.h"

namespace TypedBizModel {
namespace InmeetingAdvertisements {

using base::variant::Variant;

void SetStringField(Variant* record, const std::string& key,
                    const std::string& text) {
  // A null record is ignored without effect.
  if (record) record->Set(key, Variant(text));
}

void SetUint32Field(Variant* record, const std::string& key, uint32_t value) {
  // Stored as unsigned int.
  if (record) record->Set(key, Variant(static_cast<unsigned int>(value)));
}

std::string GetStringField(const Variant* record, const std::string& key,
                           const std::string& def) {
  const Variant* value = record ? record->Get(key) : nullptr;
  // A missing or null value gives the default; any other value is converted loosely.
  if (!value || value->IsNull()) return def;
  return VariantAsString(*value);
}

uint32_t GetUint32Field(const Variant* record, const std::string& key,
                        uint32_t def) {
  const Variant* value = record ? record->Get(key) : nullptr;
  if (!value || value->IsNull()) return def;
  // Example: "7" as a string reads 7, true reads 1, and a map reads 0.
  return VariantAsUint32(*value);
}

std::string VariantAsString(const Variant& value) {
  // Reached as null only when called directly, because GetStringField returns its default for null
  // first.
  if (value.IsNull()) return std::string();
  if (value.IsString()) return value.AsString();
  // Values that are neither null nor strings are rendered as text by ToString.
  return value.ToString();
}

uint32_t VariantAsUint32(const Variant& value) {
  if (value.IsNumber()) return value.AsUint32();
  if (value.IsBoolean()) return value.AsBoolean() ? 1 : 0;
  // Numeric strings are parsed, so a view sending "2" still selects type 2.
  if (value.IsString()) return base::StringToNumber<uint32_t>(value.AsString());
  // Any kind not handled above reads 0.
  return 0;
}

// Works on any record, including null, and reads 0 when "type" is missing.
uint32_t OpenAdvertisementsParams::GetType(const Variant* params) {
  return GetUint32Field(params, "type", 0);
}

// Both param types write "type", which is also the key ReadType falls back to.
void OpenAdvertisementsParams::SetType(uint32_t type) {
  SetUint32Field(this, "type", type);
}

uint32_t AdvertisementsUITypeParams::GetType(const Variant* params) {
  return GetUint32Field(params, "type", 0);
}

void AdvertisementsUITypeParams::SetType(uint32_t type) {
  SetUint32Field(this, "type", type);
}

// Each UI-data setter writes one fixed key, and the view model hands the whole record to the view
// as a property.
void EasterEggToastUIData::SetContent(const std::string& text) {
  SetStringField(this, "content", text);
}

void EasterEggToastUIData::SetContentColor(const std::string& color) {
  SetStringField(this, "content_color", color);
}

void EasterEggToastUIData::SetLinkText(const std::string& text) {
  SetStringField(this, "link_text", text);
}

void EasterEggToastUIData::SetLinkTextColor(const std::string& color) {
  SetStringField(this, "link_text_color", color);
}

void EasterEggToastUIData::SetBackgroundColor(const std::string& color) {
  SetStringField(this, "background_color", color);
}

void EasterEggToastUIData::SetAnimationImgPath(const std::string& path) {
  SetStringField(this, "animation_img_path", path);
}

void EasterEggToastUIData::SetAnimationImgFmt(uint32_t fmt) {
  SetUint32Field(this, "animation_img_fmt", fmt);
}

void EasterEggToastUIData::SetAdvLogoText(const std::string& text) {
  SetStringField(this, "adv_logo_text", text);
}

void EasterEggToastUIData::SetAdvLogoTextColor(const std::string& color) {
  SetStringField(this, "adv_logo_text_color", color);
}

// The only getter; a missing path reads "".
std::string EasterEggToastUIData::GetAnimationImgPath() const {
  return GetStringField(this, "animation_img_path", "");
}

void EasterEggPendantUIData::SetImgPath(const std::string& path) {
  SetStringField(this, "img_path", path);
}

void EasterEggPendantUIData::SetImgFmt(uint32_t fmt) {
  SetUint32Field(this, "img_fmt", fmt);
}

void EasterEggPendantUIData::SetAdvLogoText(const std::string& text) {
  SetStringField(this, "adv_logo_text", text);
}

void EasterEggPendantUIData::SetAdvLogoTextColor(const std::string& color) {
  SetStringField(this, "adv_logo_text_color", color);
}

void OpenWebPageUIData::SetRedirectHref(const std::string& href) {
  SetStringField(this, "redirect_href", href);
}

void OpenMiniProgramUIData::SetOriginalId(const std::string& id) {
  SetStringField(this, "original_id", id);
}

void OpenMiniProgramUIData::SetOriginalUrl(const std::string& url) {
  SetStringField(this, "original_url", url);
}

ModelImpl::ModelImpl() = default;

ModelImpl::~ModelImpl() = default;

// An unknown id returns false and leaves result unchanged.
bool ModelImpl::Call(int id, const Variant* params, Variant* result) {
  switch (id) {
    case kInvokeOpenAdvertisements:
      return InvokeOpenAdvertisements(params, result);
    case kInvokeConfirmOpenThirdApp:
      return InvokeConfirmOpenThirdApp(params, result);
    case kInvokeClickCloseEasterEgg:
      return InvokeClickCloseEasterEgg(params, result);
    case kInvokeEasterEggAnimationDidEnd:
      return InvokeEasterEggAnimationDidEnd(params, result);
    case kInvokeAlertViewDidShow:
      return InvokeAlertViewDidShow(params, result);
    default:
      return false;
  }
}

// Ignores its id and params and returns an already-ready future holding an empty Variant.
ModelImpl::Future ModelImpl::AsyncCall(int, const Variant*) {
  return base::future::MakeReadyFuture(Variant());
}

void ModelImpl::NotifyShowEasterEggToast(const EasterEggToastUIData* data) {
  FireEvent(kNotifyShowEasterEggToast, data);
}

void ModelImpl::NotifyShowPendant(const EasterEggPendantUIData* data) {
  FireEvent(kNotifyShowPendant, data);
}

// Fires with a null payload; the view model's hide handler does not read one.
void ModelImpl::NotifyHideEasterEgg() { FireEvent(kNotifyHideEasterEgg, nullptr); }

void ModelImpl::NotifyOpenWebPage(const OpenWebPageUIData* data) {
  FireEvent(kNotifyOpenWebPage, data);
}

void ModelImpl::NotifyOpenMiniProgram(const OpenMiniProgramUIData* data) {
  FireEvent(kNotifyOpenMiniProgram, data);
}

// Unlike the other notifications, this one takes an untyped payload, which the alert handler
// ignores.
void ModelImpl::NotifyShowOpenThirdAppAlert(const Variant* payload) {
  FireEvent(kNotifyShowOpenThirdAppAlert, payload);
}

}  // namespace InmeetingAdvertisements
}  // namespace TypedBizModel
