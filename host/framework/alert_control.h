// Stand-in host: the alerts view models asked the host to show, and the
// user's answers, for the trace layer, tests and the demo. The stand-in
// draws nothing; an alert waits until it is answered. UI thread only.
#ifndef HOST_FRAMEWORK_ALERT_CONTROL_H_
#define HOST_FRAMEWORK_ALERT_CONTROL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

inline constexpr int kAlertButtonNegative = 1;
inline constexpr int kAlertButtonPositive = 2;

// One UIViewModel::AlertBuilder::Show.
struct AlertShown {
  // 1, 2, ... in the process.
  int64_t alert_id = 0;
  // The asking view model's host serial and type.
  int view_model_serial = 0;
  int view_model_type = 0;
  std::string content;
  std::string positive_text;
  std::string negative_text;
  bool has_callback = false;
};

std::vector<AlertShown> ShownAlerts();
// The latest alert shown and not answered yet; 0 when there is none.
int64_t LatestOpenAlert();

// The user answers: the alert's callback hears (id, button, null) once.
// Empty on success, else why nobody heard it: no such alert, answered
// already, or its view model is gone (the host drops the alert with it).
std::string AnswerAlert(int64_t alert_id, int button);

// Observers see each alert as it is shown. Returns the id that removes it
// (0: an empty callback).
int AddAlertObserver(std::function<void(const AlertShown&)> observer);
void RemoveAlertObserver(int observer_id);

// Internal to the host's view models: a view model that goes takes its
// alerts' callbacks with it, uncalled.
void DropAlertsOf(int view_model_serial);

// Forgets every alert (unanswered ones are never answered); observers stay.
void ResetAlerts();

}  // namespace host

#endif  // HOST_FRAMEWORK_ALERT_CONTROL_H_
