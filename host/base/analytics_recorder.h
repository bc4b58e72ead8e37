// Stand-in host: every analytics call of either API lands in one recorder.
#ifndef HOST_BASE_ANALYTICS_RECORDER_H_
#define HOST_BASE_ANALYTICS_RECORDER_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/base/observer_list.h"

namespace base {
namespace analytics {

struct RecordedEvent {
  std::string api;  // "base" or "common": which host API recorded it
  std::string name;
  std::map<std::string, std::string> properties;
};

void RecordEvent(RecordedEvent event);
std::vector<RecordedEvent> RecordedEvents();
void ClearRecordedEvents();
// Called with every event as it is recorded, every observer in the order
// added.
host::ObserverId AddEventObserver(std::function<void(const RecordedEvent&)> observer);
void RemoveEventObserver(host::ObserverId id);
// One more observer, replacing the one the last SetEventObserver gave;
// empty removes it.
void SetEventObserver(std::function<void(const RecordedEvent&)> observer);

}  // namespace analytics
}  // namespace base

#endif  // HOST_BASE_ANALYTICS_RECORDER_H_
