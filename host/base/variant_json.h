// The host's own way to a Variant's JSON tree: the node Variant::ToJson
// wraps, handed over without the copy that reading it out of the wrapper
// would make.
#ifndef HOST_BASE_VARIANT_JSON_H_
#define HOST_BASE_VARIANT_JSON_H_

#include "base/json/json_value.h"
#include "base/variant/variant.h"

namespace base {
namespace variant {

json::JsonValue::Json ToJsonTree(const Variant& value);

}  // namespace variant
}  // namespace base

#endif  // HOST_BASE_VARIANT_JSON_H_
