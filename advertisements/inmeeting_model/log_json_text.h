// JSON text for a log line, composed only as far as the line can hold it.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_LOG_JSON_TEXT_H_
#define ADVERTISEMENTS_INMEETING_MODEL_LOG_JSON_TEXT_H_

#include <cstddef>
#include <string>

#include "base/json/json_value.h"
#include "base/variant/variant.h"

namespace advertisements {

// The log writer keeps no more than this many characters of a line, so no
// more of a value's text is worth composing.
inline constexpr size_t kLogLineLimit = 1024;

// The first `limit` characters of json.ToStyledString().
std::string StyledLogText(const base::json::JsonValue& json,
                          size_t limit = kLogLineLimit);
// The first `limit` characters of framework::VariantToString(value).
std::string VariantLogText(const base::variant::Variant& value,
                           size_t limit = kLogLineLimit);
// The same; empty for no value.
std::string VariantLogText(const base::variant::Variant* value,
                           size_t limit = kLogLineLimit);

// Where the serialiser's part of the run of bytes over 0x7F that starts at
// `from` in `text` ends when `room` characters are left on the line: where
// the run ends, or `room` bytes on and at most three continuation bytes
// more, which complete the sequence the room cuts. The serialiser writes at
// least a character for every byte, and a sequence holds at most four
// bytes, so the room is filled exactly as the whole run would fill it.
size_t LogRunEnd(const std::string& text, size_t from, size_t room);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_LOG_JSON_TEXT_H_
