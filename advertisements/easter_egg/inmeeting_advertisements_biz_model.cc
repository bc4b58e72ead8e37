#include "advertisements/easter_egg/inmeeting_advertisements_biz_model.h"

#include "advertisements/module/log_writer.h"

namespace advertisements {

InmeetingAdvertisementsBizModel::InmeetingAdvertisementsBizModel() = default;

InmeetingAdvertisementsBizModel::~InmeetingAdvertisementsBizModel() = default;

void InmeetingAdvertisementsBizModel::Init() {}

void InmeetingAdvertisementsBizModel::UnInit() { StopEasterEggTimer(); }

bool InmeetingAdvertisementsBizModel::InvokeOpenAdvertisements(const Variant*,
                                                               Variant*) {
  return false;
}

bool InmeetingAdvertisementsBizModel::InvokeConfirmOpenThirdApp(const Variant*,
                                                                Variant*) {
  return false;
}

bool InmeetingAdvertisementsBizModel::InvokeClickCloseEasterEgg(const Variant*,
                                                                Variant*) {
  return false;
}

bool InmeetingAdvertisementsBizModel::InvokeEasterEggAnimationDidEnd(
    const Variant*, Variant*) {
  return false;
}

bool InmeetingAdvertisementsBizModel::InvokeAlertViewDidShow(const Variant*,
                                                             Variant*) {
  return false;
}

void InmeetingAdvertisementsBizModel::OnDialogInterceptA(void*) {}

void InmeetingAdvertisementsBizModel::OnDialogInterceptB(void*) {}

void InmeetingAdvertisementsBizModel::StopEasterEggTimer() {
  if (!easter_egg_timer_) return;
  ADV_LOG(6) << "stop";
  easter_egg_timer_->Stop();
  easter_egg_timer_.reset();
}

}  // namespace advertisements
