// The waiting-room resource package on disk: which names in its
// configuration may be joined to its directory, and reading that
// configuration. Nothing here logs; the model's unit writes the lines.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_PACKAGE_PATH_H_
#define ADVERTISEMENTS_INMEETING_MODEL_PACKAGE_PATH_H_

#include <string>

#include "base/json/json_value.h"

namespace advertisements {

// A name from the package's configuration file may only point at a file
// inside the package: relative, with no ".." step, and naming more than the
// directory itself once "." steps and repeated separators are dropped. The
// test is on the text alone, so a symbolic link is taken as the file it
// names inside the package. A zero byte would cut the path short further
// down, so it is refused too.
bool StaysInPackage(const std::string& name);

enum class JsonFile { kRead, kUnreadable, kNotJson };

// The whole file at `path` parsed into `root`.
JsonFile ReadJsonFile(const std::string& path, base::json::JsonValue* root);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_PACKAGE_PATH_H_
