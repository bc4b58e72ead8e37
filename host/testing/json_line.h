// A trace line: the entry as Json::dump(-1, ' ', false, replace) writes it,
// with strings copied a run at a time instead of decoded byte by byte. An
// entry can carry megabytes of the module's text, and the trace writes each
// of its values whatever their size.
#ifndef HOST_TESTING_JSON_LINE_H_
#define HOST_TESTING_JSON_LINE_H_

#include <string>

#include <nlohmann/json.hpp>

namespace host {
namespace testing {

std::string JsonLine(const nlohmann::ordered_json& entry);

}  // namespace testing
}  // namespace host

#endif  // HOST_TESTING_JSON_LINE_H_
