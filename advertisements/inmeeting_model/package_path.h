// The waiting-room resource package on disk: which names in its
// configuration may be joined to its directory, and reading that
// configuration. Nothing here logs; the model's unit writes the lines.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_PACKAGE_PATH_H_
#define ADVERTISEMENTS_INMEETING_MODEL_PACKAGE_PATH_H_

#include <string>

#include "base/json/json_value.h"

namespace advertisements {

// A name from the package's configuration file may only point at a file
// inside the package in `dir`: relative, with no ".." step, and naming more
// than the directory itself once "." steps and repeated separators are
// dropped. A zero byte would cut the path short further down, so it is
// refused too. The file must then exist, and its path with every symbolic
// link followed must lie inside the directory's, links followed as well: a
// link in the package may not name a file elsewhere, while the package
// directory itself may sit under one.
bool StaysInPackage(const std::string& dir, const std::string& name);

enum class JsonFile { kRead, kUnreadable, kNotJson };

// A package's configuration names two files, so no real one comes near
// this size; a larger file is not read, as it would be read and parsed whole
// on the UI thread.
inline constexpr unsigned long kMaxJsonFileBytes = 1024 * 1024;

// The whole file at `path` parsed into `root`; a file larger than
// kMaxJsonFileBytes by its status is kNotJson, unread.
JsonFile ReadJsonFile(const std::string& path, base::json::JsonValue* root);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_PACKAGE_PATH_H_
