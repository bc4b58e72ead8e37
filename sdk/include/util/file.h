// The host's file helpers. Paths are UTF-8 text.
#ifndef UTIL_FILE_H_
#define UTIL_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace util {
namespace file {

// Creates the directory and its parents; true when it exists afterwards.
bool EnsureDirExist(const std::string& dir);
// True for an existing regular file (a directory is not one).
bool IsFileExist(const std::string& path);
// True when the file is gone afterwards (also when it never existed).
bool RemoveFile(const std::string& path);
// `dir` and `name` joined by one '/', nothing else: an absolute or ".."
// name is not resolved, so the joined text always starts with `dir`.
std::string MakeFilePath(const std::string& dir, const std::string& name);
// False, with `length` 0, when the file cannot be read or is no regular
// file (a pipe, a device, a directory). Neither call waits on a pipe.
bool GetFileLength(const std::string& path, unsigned long& length);
// Reads at most buffer.size() bytes from `offset` into the front of
// `buffer`, which keeps its size. The number of bytes read, or -1 when the
// file cannot be opened, is no regular file or `offset` lies past its end.
int64_t ReadFileContent(const std::string& path, uint64_t offset,
                        std::vector<char>& buffer);

}  // namespace file
}  // namespace util

#endif  // UTIL_FILE_H_
