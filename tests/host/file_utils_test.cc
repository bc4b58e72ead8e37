/*
 * Tests the util::file helpers on real files under a temporary directory: path joining, directory
 * creation, existence and removal checks, and reading a file's length and content into a caller's
 * buffer. The last test checks that only regular files, links followed, have a length or content,
 * with a named pipe and a device among the paths tried.
 */
#include "util/file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/named_pipe.h"

namespace {

class FileUtilsTest : public ::testing::Test {
 protected:
  // Stops the test if the temporary directory could not be made, since every path below lives
  // inside it.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  std::string Path(const std::string& name) const {
    return dir_.path().toStdString() + "/" + name;
  }

  // Creates or truncates the file; the bytes are flushed when QFile closes at the end of the
  // scope.
  void Write(const std::string& name, const std::string& bytes) {
    QFile file(QString::fromStdString(Path(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  QTemporaryDir dir_;
};

TEST_F(FileUtilsTest, MakeFilePathJoinsWithoutResolving) {
  // MakeFilePath only concatenates. It inserts one slash unless the directory already ends in one,
  // keeps a leading slash of the name from doubling, keeps dot-dot as written, and yields the
  // other side unchanged when one side is empty.
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/a", "b", "/a/b"},         {"/a/", "b", "/a/b"},
      {"/a", "/etc/x", "/a/etc/x"}, {"/a", "../x", "/a/../x"},
      {"", "b", "b"},              {"/a", "", "/a"},
      {"/a", "sub/c.png", "/a/sub/c.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    EXPECT_EQ(util::file::MakeFilePath(c.dir, c.name), c.joined);
  }
}

TEST_F(FileUtilsTest, DirectoriesAndFilesExistOnlyAsWhatTheyAre) {
  const std::string nested = Path("x/y/z");
  EXPECT_TRUE(util::file::EnsureDirExist(nested));
  // Creating a directory that already exists still succeeds; an empty path fails.
  EXPECT_TRUE(util::file::EnsureDirExist(nested));
  EXPECT_TRUE(QDir(QString::fromStdString(nested)).exists());
  EXPECT_FALSE(util::file::EnsureDirExist(""));

  Write("f.bin", "abc");
  EXPECT_TRUE(util::file::IsFileExist(Path("f.bin")));
  // IsFileExist is false for a directory, a missing path and an empty one.
  EXPECT_FALSE(util::file::IsFileExist(nested));
  EXPECT_FALSE(util::file::IsFileExist(Path("missing")));
  EXPECT_FALSE(util::file::IsFileExist(""));

  EXPECT_TRUE(util::file::RemoveFile(Path("f.bin")));
  EXPECT_FALSE(util::file::IsFileExist(Path("f.bin")));
  // Removing a file already gone still reports success, while removing a directory fails.
  EXPECT_TRUE(util::file::RemoveFile(Path("f.bin")));
  EXPECT_FALSE(util::file::RemoveFile(nested));
}

TEST_F(FileUtilsTest, LengthAndContentReadIntoTheGivenBuffer) {
  Write("data.json", "{\"a\":1}");
  // Starts at 99 so the checks show the call overwrites it: 7 on success, 0 for a missing file.
  unsigned long length = 99;
  ASSERT_TRUE(util::file::GetFileLength(Path("data.json"), length));
  EXPECT_EQ(length, 7u);

  // The module's way: one spare byte that stays zero.
  std::vector<char> buffer(length + 1, '\0');
  // Reads up to the buffer's size from the offset and returns the byte count, 7, without resizing
  // the 8-byte buffer.
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 0, buffer), 7);
  EXPECT_EQ(buffer.size(), 8u);
  EXPECT_EQ(std::string(buffer.data()), "{\"a\":1}");

  std::vector<char> small(3);
  // From offset 2, the 3-byte buffer gets bytes 2 to 4 of {"a":1}, that is a":.
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 2, small), 3);
  EXPECT_EQ(std::string(small.begin(), small.end()), "a\":");
  // Offset 7 equals the length and reads 0 bytes; offset 8 is past the end and gives -1.
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 7, small), 0);
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 8, small), -1);

  EXPECT_FALSE(util::file::GetFileLength(Path("missing"), length));
  EXPECT_EQ(length, 0u);
  // A missing path and a directory both give -1.
  EXPECT_EQ(util::file::ReadFileContent(Path("missing"), 0, buffer), -1);
  EXPECT_EQ(util::file::ReadFileContent(dir_.path().toStdString(), 0, buffer),
            -1);
}

// Only a regular file, links followed, has a length and content: neither
// call waits on a named pipe, nor reads a device.
TEST_F(FileUtilsTest, OnlyARegularFileHasALengthAndContent) {
  Write("data.json", "{\"a\":1}");
  ASSERT_TRUE(QFile::link(QString::fromStdString(Path("data.json")),
                          QString::fromStdString(Path("link.json"))));
  ASSERT_TRUE(named_pipe::Make(Path("pipe")));
  ASSERT_TRUE(util::file::EnsureDirExist(Path("folder")));
  struct Row {
    const char* name;
    std::string path;
    int64_t length;  // -1: none
  } rows[] = {
      {"link to a file", Path("link.json"), 7},
      {"named pipe", Path("pipe"), -1},
      {"folder", Path("folder"), -1},
      {"device", "/dev/zero", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool has_length = false;
    unsigned long length = 99;
    std::vector<char> buffer(16, '\0');
    int64_t read = 0;
    // Both calls run through named_pipe::ReturnsWithoutAWriter on the pipe, which must report true
    // for the row's checks to follow.
    ASSERT_TRUE(named_pipe::ReturnsWithoutAWriter(Path("pipe"), [&] {
      has_length = util::file::GetFileLength(row.path, length);
      read = util::file::ReadFileContent(row.path, 0, buffer);
    }));
    EXPECT_EQ(has_length, row.length >= 0);
    // A failed length call is expected to set length to 0, not leave the 99.
    EXPECT_EQ(length, row.length >= 0 ? static_cast<unsigned long>(row.length) : 0u);
    // The read count equals the expected length, so every row other than the link reads -1, and
    // the link reads the 7 bytes of its target.
    EXPECT_EQ(read, row.length);
  }
}

}  // namespace
