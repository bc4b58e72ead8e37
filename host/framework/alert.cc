#include <map>
#include <utility>
#include <vector>

#include "framework/view_model/view_model.h"
#include "host/base/observer_list.h"
#include "host/common/unload_sweep.h"
#include "host/framework/alert_control.h"
#include "host/framework/view_model_control.h"

namespace host {
namespace {

struct OpenAlert {
  AlertShown shown;
  framework::UIViewModel::AlertCallback callback;
  // The asker's: the callback is its code.
  unload::Owner owner = unload::Owner::kHost;
  bool answered = false;
};

struct Alerts {
  int64_t last_id = 0;
  std::map<int64_t, OpenAlert> alerts;
  ObserverList<AlertShown> observers;
};

Alerts& GetAlerts() {
  static auto* alerts = new Alerts();
  return *alerts;
}

int64_t ShowAlert(framework::UIViewModel* owner, const std::string& content,
                  const std::string& positive, const std::string& negative,
                  framework::UIViewModel::AlertCallback callback) {
  Alerts& alerts = GetAlerts();
  OpenAlert alert;
  alert.shown.alert_id = ++alerts.last_id;
  alert.shown.view_model_serial = ViewModelSerial(owner);
  alert.shown.view_model_type = owner->type();
  alert.shown.content = content;
  alert.shown.positive_text = positive;
  alert.shown.negative_text = negative;
  alert.shown.has_callback = static_cast<bool>(callback);
  alert.callback = std::move(callback);
  alert.owner = unload::OwnerOfCaller();
  const AlertShown shown = alert.shown;
  alerts.alerts.emplace(shown.alert_id, std::move(alert));
  alerts.observers.Notify(shown);
  return shown.alert_id;
}

bool OpenOfModule(const OpenAlert& alert) {
  return !alert.answered && alert.owner == unload::Owner::kModule;
}

// The module's open alerts are closed, their callbacks dropped uncalled:
// nobody may have answered them, so nothing is told.
size_t CloseModuleAlerts() {
  std::vector<framework::UIViewModel::AlertCallback> dropped;
  size_t closed = 0;
  for (auto& [id, alert] : GetAlerts().alerts) {
    if (!OpenOfModule(alert)) continue;
    alert.answered = true;
    ++closed;
    if (alert.callback) dropped.push_back(std::move(alert.callback));
  }
  // Last: what a callback holds may show or drop alerts as it goes.
  return closed;
}

size_t CountModuleAlerts() {
  size_t open = 0;
  for (const auto& [id, alert] : GetAlerts().alerts) open += OpenOfModule(alert) ? 1 : 0;
  return open;
}

// First, as a host closes a module's dialogs before anything else of it goes.
[[maybe_unused]] const bool g_swept = unload::JoinSweep(
    {"open alert", "open alerts", 0, &CloseModuleAlerts, &CountModuleAlerts, false});

}  // namespace

std::vector<AlertShown> ShownAlerts() {
  std::vector<AlertShown> out;
  for (const auto& entry : GetAlerts().alerts) out.push_back(entry.second.shown);
  return out;
}

int64_t LatestOpenAlert() {
  const auto& alerts = GetAlerts().alerts;
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    if (!it->second.answered) return it->first;
  }
  return 0;
}

std::string AnswerAlert(int64_t alert_id, int button) {
  auto& alerts = GetAlerts().alerts;
  auto it = alerts.find(alert_id);
  if (it == alerts.end()) return "no alert " + std::to_string(alert_id);
  OpenAlert& alert = it->second;
  if (alert.answered) {
    return "alert " + std::to_string(alert_id) + " was answered already";
  }
  alert.answered = true;
  // The serial is never given twice, so a live view model with it is the
  // one that asked.
  if (alert.shown.view_model_serial == 0 ||
      !FindViewModel(alert.shown.view_model_serial)) {
    return "the view model of alert " + std::to_string(alert_id) + " is gone";
  }
  // Moved out first: the callback may show the next alert.
  framework::UIViewModel::AlertCallback callback = std::move(alert.callback);
  if (callback) callback(alert_id, button, nullptr);
  return std::string();
}

int AddAlertObserver(std::function<void(const AlertShown&)> observer) {
  return GetAlerts().observers.Add(std::move(observer));
}

void RemoveAlertObserver(int observer_id) {
  GetAlerts().observers.Remove(observer_id);
}

void DropAlertsOf(int view_model_serial) {
  std::vector<framework::UIViewModel::AlertCallback> dropped;
  for (auto& [id, alert] : GetAlerts().alerts) {
    if (alert.shown.view_model_serial == view_model_serial && alert.callback)
      dropped.push_back(std::move(alert.callback));
  }
  // Last: what a callback holds may show or drop alerts as it goes.
}

void ResetAlerts() { GetAlerts().alerts.clear(); }

}  // namespace host

namespace framework {

UIViewModel::AlertBuilder::AlertBuilder(UIViewModel* owner) : owner_(owner) {}

UIViewModel::AlertBuilder& UIViewModel::AlertBuilder::SetContent(
    const std::string& text) {
  content_ = text;
  return *this;
}

UIViewModel::AlertBuilder& UIViewModel::AlertBuilder::SetPositiveText(
    const std::string& text) {
  positive_text_ = text;
  return *this;
}

UIViewModel::AlertBuilder& UIViewModel::AlertBuilder::SetNegativeText(
    const std::string& text) {
  negative_text_ = text;
  return *this;
}

UIViewModel::AlertBuilder& UIViewModel::AlertBuilder::SetInteractiveCallback(
    AlertCallback callback) {
  callback_ = std::move(callback);
  return *this;
}

int64_t UIViewModel::AlertBuilder::Show() {
  if (!owner_) return 0;
  return host::ShowAlert(owner_, content_, positive_text_, negative_text_,
                         callback_);
}

StringFormatter UIViewModel::FormatAssetString(int asset_id) const {
  return StringFormatter(GetAssetLocalizedString(asset_id));
}

}  // namespace framework
