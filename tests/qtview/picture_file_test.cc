// Picture files from outside, as the kit and the module read them: opened
// once, without waiting, looked at on what was opened and read from that.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "host/qtkit/decoded_picture_cache.h"
#include "host/qtkit/local_source.h"
#include "tests/named_pipe.h"
#include "tests/qtview/kit_test_support.h"
#include "vetting/picture_file.h"
#include "vetting/picture_vetting.h"

namespace {

constexpr qint64 kLimit = vetting::kMaxPictureBytes;
// Long ago: a read since brings a file's access time up to now, even where
// access times are kept only when older than the file's last change.
constexpr time_t kLongAgo = 1000000;

bool AgeAccessTime(const QString& path) {
  const struct timespec times[2] = {{kLongAgo, 0}, {0, UTIME_OMIT}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool AccessedSinceAged(const QString& path) {
  struct stat status;
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
         status.st_atim.tv_sec != kLongAgo;
}

// Whether this file system keeps the access times that show a file was read.
bool ReadsShow(const QTemporaryDir& dir) {
  const QString probe = dir.filePath("probe");
  QFile file(probe);
  if (!kit_test::WriteBytes(probe, "probe") || !AgeAccessTime(probe)) return false;
  if (!file.open(QIODevice::ReadOnly) || file.read(1).isEmpty()) return false;
  file.close();
  return AccessedSinceAged(probe);
}

struct Outcome {
  bool read = false;
  QString failure;
  qint64 bytes = -1;
  // Each reader's picture of the file: the kit's, its cache's, the module's.
  bool kit_decodes = false;
  bool cached_decodes = false;
  bool module_decodes = false;
};

Outcome ReadEveryWay(const QString& path) {
  Outcome outcome;
  QByteArray bytes;
  outcome.read = host::qtkit::ReadLocalFile(path, &bytes, &outcome.failure);
  if (outcome.read) outcome.bytes = bytes.size();
  outcome.kit_decodes = !host::qtkit::DecodeImageFile(path, nullptr).isNull();
  outcome.cached_decodes = !host::qtkit::DecodeImageFileOnce(path, nullptr).isNull();
  outcome.module_decodes = !vetting::DecodePictureFile(path).isNull();
  return outcome;
}

// A file is read only when it is a regular file (links followed) of at
// most 8 MB by what its descriptor says; anything else fails as before,
// and one claiming more is refused without a byte of it read. No reader
// waits on a named pipe.
TEST(PictureFileTest, OnlyARegularFileWithinTheLimitIsRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto at = [&dir](const char* name) { return dir.filePath(name); };
  const QByteArray png = kit_test::PngBytes(QSize(40, 30), Qt::green);
  ASSERT_TRUE(kit_test::WriteBytes(at("picture.png"), png));
  ASSERT_TRUE(QFile::link(at("picture.png"), at("link.png")));
  ASSERT_TRUE(named_pipe::Make(at("pipe").toStdString()));
  ASSERT_TRUE(QFile::link(at("pipe"), at("link_to_pipe")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  // The limit itself still passes: what follows the picture's end is
  // dropped, so it shows.
  ASSERT_TRUE(kit_test::WriteBytes(at("limit.png"), png));
  ASSERT_TRUE(QFile::resize(at("limit.png"), kLimit));
  ASSERT_TRUE(kit_test::WriteBytes(at("over.png"), png));
  ASSERT_TRUE(QFile::resize(at("over.png"), kLimit + 1));
  // Sparse: 1.5 GB claimed, nothing written.
  ASSERT_TRUE(kit_test::WriteBytes(at("sparse.png"), png));
  ASSERT_TRUE(QFile::resize(at("sparse.png"), 1536LL * 1024 * 1024));

  struct Row {
    const char* name;
    QString path;
    const char* failure;  // null: read
    qint64 bytes;
    bool decodes;
  };
  const std::vector<Row> rows = {
      {"picture", at("picture.png"), nullptr, png.size(), true},
      {"link to the picture", at("link.png"), nullptr, png.size(), true},
      {"resource", kit_test::kResourceDot, nullptr, -1, true},
      {"exactly the limit", at("limit.png"), nullptr, kLimit, true},
      {"missing", at("missing.png"), "missing", -1, false},
      {"named pipe", at("pipe"), "missing", -1, false},
      {"link to the named pipe", at("link_to_pipe"), "missing", -1, false},
      {"folder", at("folder"), "missing", -1, false},
      {"a byte over the limit", at("over.png"), "too large", -1, false},
      {"sparse 1.5 GB", at("sparse.png"), "too large", -1, false},
  };
  const bool reads_show = ReadsShow(dir);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool file = !row.path.startsWith(':');
    if (file && reads_show) {
      ASSERT_TRUE(AgeAccessTime(row.path) || !QFile::exists(row.path));
    }
    Outcome outcome;
    ASSERT_TRUE(named_pipe::ReturnsWithoutAWriter(at("pipe").toStdString(),
                                                  [&] { outcome = ReadEveryWay(row.path); }));
    EXPECT_EQ(outcome.read, row.failure == nullptr);
    EXPECT_EQ(outcome.failure, row.failure ? QString(row.failure) : QString());
    if (row.bytes >= 0) {
      EXPECT_EQ(outcome.bytes, row.bytes);
    }
    EXPECT_EQ(outcome.kit_decodes, row.decodes);
    EXPECT_EQ(outcome.cached_decodes, row.decodes);
    EXPECT_EQ(outcome.module_decodes, row.decodes);
    // Refused by its size, before a byte of it is read.
    if (file && reads_show && QString(row.failure) == "too large") {
      EXPECT_FALSE(AccessedSinceAged(row.path));
    }
  }
  if (!reads_show) std::cout << "access times are not kept here: unread files unchecked\n";
}

// A file may hold more than its look said (one of /proc claims nothing;
// another grows meanwhile): it is read on, but no further than a byte past
// the limit, and refused past it.
TEST(PictureFileTest, AFileHoldingMoreThanItsLookSaidIsReadUpToTheLimit) {
  const QString claims_nothing = QStringLiteral("/proc/self/cmdline");
  QFile file(claims_nothing);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_EQ(file.size(), 0);
  const QByteArray held = file.readAll();
  ASSERT_GT(held.size(), 2);

  QByteArray bytes;
  QString failure;
  ASSERT_TRUE(vetting::ReadRegularFile(claims_nothing, kLimit, &bytes, &failure));
  EXPECT_EQ(bytes, held);
  ASSERT_TRUE(vetting::ReadRegularFile(claims_nothing, held.size(), &bytes, &failure));
  EXPECT_EQ(bytes, held);
  EXPECT_FALSE(vetting::ReadRegularFile(claims_nothing, held.size() - 1, &bytes, &failure));
  EXPECT_EQ(failure, "too large");
  EXPECT_TRUE(bytes.isEmpty());
}

// What is read is the file that was looked at: one swapped in at the path
// after the open is not.
TEST(PictureFileTest, WhatIsReadIsWhatWasOpened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("picture.png");
  const QByteArray first = kit_test::PngBytes(QSize(40, 30), Qt::green);
  ASSERT_TRUE(kit_test::WriteBytes(path, first));
  vetting::OpenedFile opened;
  ASSERT_TRUE(opened.Open(path, kLimit, nullptr));
  EXPECT_EQ(opened.stamp().size, first.size());
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(named_pipe::Make(path.toStdString()));
  QByteArray bytes;
  bool read = false;
  ASSERT_TRUE(named_pipe::ReturnsWithoutAWriter(path.toStdString(),
                                                [&] { read = opened.Read(&bytes, nullptr); }));
  EXPECT_TRUE(read);
  EXPECT_EQ(bytes, first);
}

}  // namespace
