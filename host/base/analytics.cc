/*
 * Collects every analytics event in one process-wide recorder. RecordEvent appends a copy of the
 * event under the recorder's mutex and then passes it to the observers. RecordedEvents returns a
 * copy of the list and ClearRecordedEvents empties it, and both take the same lock. The Log*
 * functions tag their events "base".
 */
#include "base/analytics/analytics.h"

#include <mutex>

#include "host/base/analytics_recorder.h"
#include "host/base/observer_list.h"

namespace base {
namespace analytics {
namespace {

struct Recorder {
  std::mutex mutex;
  std::vector<RecordedEvent> events;
  host::ObserverList<RecordedEvent> observers;
};

Recorder& GetRecorder() {
  // Allocated once and never deleted, so calls made during static destruction still find a live
  // recorder.
  static Recorder* recorder = new Recorder();
  return *recorder;
}

}  // namespace

void RecordEvent(RecordedEvent event) {
  Recorder& r = GetRecorder();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.events.push_back(event);
  }
  // Observers run after the lock is released, so an observer may call RecordedEvents or
  // ClearRecordedEvents without deadlocking on the non-recursive std::mutex.
  r.observers.Notify(event);
}

std::vector<RecordedEvent> RecordedEvents() {
  Recorder& r = GetRecorder();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Returns a copy, so the caller's list does not change when events are recorded or cleared
  // later.
  return r.events;
}

void ClearRecordedEvents() {
  Recorder& r = GetRecorder();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.events.clear();
}

void SetEventObserver(std::function<void(const RecordedEvent&)> observer) {
  GetRecorder().observers.Set(std::move(observer));
}

host::ObserverId AddEventObserver(std::function<void(const RecordedEvent&)> observer) {
  return GetRecorder().observers.Add(std::move(observer));
}

void RemoveEventObserver(host::ObserverId id) { GetRecorder().observers.Remove(id); }

void LogEvent(const std::string& event) { RecordEvent({"base", event, {}}); }

void LogEventWithProperty(const std::string& event, const std::string& key,
                          const std::string& value) {
  RecordEvent({"base", event, {{key, value}}});
}

void LogEventWithProperties(const std::string& event,
                            std::map<std::string, std::string>&& properties) {
  RecordEvent({"base", event, std::move(properties)});
}

}  // namespace analytics
}  // namespace base
