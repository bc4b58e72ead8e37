#include "util/file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  std::string Path(const std::string& name) const {
    return dir_.path().toStdString() + "/" + name;
  }

  void Write(const std::string& name, const std::string& bytes) {
    QFile file(QString::fromStdString(Path(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  QTemporaryDir dir_;
};

TEST_F(FileUtilsTest, MakeFilePathJoinsWithoutResolving) {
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
  EXPECT_TRUE(util::file::EnsureDirExist(nested));
  EXPECT_TRUE(QDir(QString::fromStdString(nested)).exists());
  EXPECT_FALSE(util::file::EnsureDirExist(""));

  Write("f.bin", "abc");
  EXPECT_TRUE(util::file::IsFileExist(Path("f.bin")));
  EXPECT_FALSE(util::file::IsFileExist(nested));
  EXPECT_FALSE(util::file::IsFileExist(Path("missing")));
  EXPECT_FALSE(util::file::IsFileExist(""));

  EXPECT_TRUE(util::file::RemoveFile(Path("f.bin")));
  EXPECT_FALSE(util::file::IsFileExist(Path("f.bin")));
  EXPECT_TRUE(util::file::RemoveFile(Path("f.bin")));
  EXPECT_FALSE(util::file::RemoveFile(nested));
}

TEST_F(FileUtilsTest, LengthAndContentReadIntoTheGivenBuffer) {
  Write("data.json", "{\"a\":1}");
  unsigned long length = 99;
  ASSERT_TRUE(util::file::GetFileLength(Path("data.json"), length));
  EXPECT_EQ(length, 7u);

  // The module's way: one spare byte that stays zero.
  std::vector<char> buffer(length + 1, '\0');
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 0, buffer), 7);
  EXPECT_EQ(buffer.size(), 8u);
  EXPECT_EQ(std::string(buffer.data()), "{\"a\":1}");

  std::vector<char> small(3);
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 2, small), 3);
  EXPECT_EQ(std::string(small.begin(), small.end()), "a\":");
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 7, small), 0);
  EXPECT_EQ(util::file::ReadFileContent(Path("data.json"), 8, small), -1);

  EXPECT_FALSE(util::file::GetFileLength(Path("missing"), length));
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(util::file::ReadFileContent(Path("missing"), 0, buffer), -1);
  EXPECT_EQ(util::file::ReadFileContent(dir_.path().toStdString(), 0, buffer),
            -1);
}

}  // namespace
