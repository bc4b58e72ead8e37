/*
 * Guards names from the package's configuration, first by their text and then by comparing
 * canonical paths, and reads the configuration file as JSON within a size cap.
 */
#include "advertisements/inmeeting_model/package_path.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "util/file.h"

namespace advertisements {

namespace {

bool NamesAFileInside(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\0') != std::string::npos) return false;
  bool names_something = false;
  size_t start = 0;
  // Using `<=` also visits the empty step after a trailing '/'. "a//./b" splits into a, empty,
  // ".", b and is accepted; "./" names nothing, and "a/../b" is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string step = name.substr(start, end - start);
    if (step == "..") return false;
    if (!step.empty() && step != ".") names_something = true;
    start = end + 1;
  }
  return names_something;
}

}  // namespace

bool StaysInPackage(const std::string& dir, const std::string& name) {
  if (!NamesAFileInside(name)) return false;
  std::error_code error;
  // canonical fails for a path that does not exist, so a missing directory or file is refused
  // through `error`.
  const std::filesystem::path root = std::filesystem::canonical(dir, error);
  if (error) return false;
  const std::filesystem::path file =
      std::filesystem::canonical(util::file::MakeFilePath(dir, name), error);
  if (error) return false;
  // Compared step by step: "/pkg-other" does not lie inside "/pkg".
  auto step = file.begin();
  for (const std::filesystem::path& part : root) {
    if (step == file.end() || *step != part) return false;
    ++step;
  }
  // At least one step must follow the root's, so a name that resolves to the directory itself is
  // refused.
  return step != file.end();
}

JsonFile ReadJsonFile(const std::string& path, base::json::JsonValue* root) {
  unsigned long length = 0;
  util::file::GetFileLength(path, length);
  if (length > kMaxJsonFileBytes) return JsonFile::kNotJson;
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  const int64_t read = util::file::ReadFileContent(path, 0, buffer);
  if (read < 0) return JsonFile::kUnreadable;
  // A file that grew since its length was taken is read only that far; the
  // buffer's last byte stays the terminator.
  const size_t parsed = std::min(static_cast<size_t>(read),
                                 static_cast<size_t>(length));
  // Only the first `parsed` bytes go to the parser, and any nonzero result counts as not JSON.
  if (root->ParseFromJson(buffer.data(), parsed) != 0) return JsonFile::kNotJson;
  return JsonFile::kRead;
}

}  // namespace advertisements
