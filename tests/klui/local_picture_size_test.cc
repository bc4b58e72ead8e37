// The layout measures a local picture at every pass: it looks at the file
// each time, and reads it again only when it is no longer the file it
// measured, by its size, modification time and inode.
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "host/klui/content_measure.h"
#include "host/testing/gui_application.h"
#include "host/testing/host_reset.h"
#include "tests/named_pipe.h"
#include "tests/qtview/kit_test_support.h"

namespace {

// A modification time with nanoseconds of its own.
constexpr time_t kSeconds = 1700000000;
constexpr long kNanoseconds = 500;

bool SetModified(const QString& path, long nanoseconds) {
  const struct timespec times[2] = {{kSeconds, 0}, {kSeconds, nanoseconds}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Over what the file held, in place: the same inode.
bool Rewrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() &&
         file.resize(bytes.size());
}

// Pictures of the same length whose sizes differ: a GIF's logical screen.
const QByteArray kWide = kit_test::Gif(1, 30, 10);
const QByteArray kTall = kit_test::Gif(1, 10, 30);

class LocalPictureSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::testing::EnsureGuiApplication();
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override { host::testing::ResetHost(); }

  QTemporaryDir dir_;
};

std::string Measured(const QString& path) {
  klui::ContentSize size;
  if (!klui::ImageSourceSize(path.toStdString(), &size)) return "none";
  return std::to_string(static_cast<int>(size.width)) + "x" +
         std::to_string(static_cast<int>(size.height));
}

// Rewritten in place with its length and modification time as they were,
// a file is the one measured before: its size is not read again. Any
// change the look sees has it read again, and so does the host's reset.
TEST_F(LocalPictureSizeTest, AFileIsReadAgainOnlyOnceItChanged) {
  ASSERT_EQ(kWide.size(), kTall.size());
  const QByteArray no_picture(kWide.size(), 'x');
  struct Row {
    const char* name;
    QByteArray first;
    std::function<bool(const QString& path)> change;
    std::string after;
  };
  const std::vector<Row> rows = {
      {"modified a nanosecond later", kWide,
       [](const QString& path) { return SetModified(path, kNanoseconds + 1); }, "10x30"},
      {"grown by a byte after its end", kWide,
       [](const QString& path) {
         return Rewrite(path, kTall + "x") && SetModified(path, kNanoseconds);
       },
       "10x30"},
      {"another file of the same length and time moved there", kWide,
       [this](const QString& path) {
         const QString other = dir_.filePath("other.gif");
         return kit_test::WriteBytes(other, kTall) && SetModified(other, kNanoseconds) &&
                ::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(path).constData()) == 0;
       },
       "10x30"},
      {"the host's reset", kWide,
       [](const QString&) {
         host::testing::ResetHost();
         return true;
       },
       "10x30"},
      {"a named pipe swapped in", kWide,
       [](const QString& path) {
         return QFile::remove(path) && named_pipe::Make(path.toStdString());
       },
       "none"},
      {"no picture at first, modified later", no_picture,
       [](const QString& path) { return SetModified(path, kNanoseconds + 1); }, "10x30"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    const QString path = dir_.filePath(QStringLiteral("p%1.gif").arg(i));
    ASSERT_TRUE(kit_test::WriteBytes(path, row.first));
    ASSERT_TRUE(SetModified(path, kNanoseconds));
    const std::string first = row.first == kWide ? "30x10" : "none";
    ASSERT_EQ(Measured(path), first);
    ASSERT_TRUE(Rewrite(path, kTall));
    ASSERT_TRUE(SetModified(path, kNanoseconds));
    EXPECT_EQ(Measured(path), first);
    ASSERT_TRUE(row.change(path));
    std::string after;
    ASSERT_TRUE(named_pipe::ReturnsWithoutAWriter(path.toStdString(),
                                                  [&] { after = Measured(path); }));
    EXPECT_EQ(after, row.after);
  }
}

}  // namespace
