/*
 * Exercises the ADV_LOG stream macro by installing a log sink that collects each finished record.
 * SetUp opens every level and installs the sink, Take drains what it has gathered, and TearDown
 * removes it. The tests expect the host level to decide which sites write, filtered sites to leave
 * their operands unevaluated, and each argument type to have a fixed written form. They also check
 * the location fields, a 1024-character cut, text ending at a zero byte, and that threads never
 * mix their lines.
 */
#include "advertisements/module/log_writer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "host/base/log_control.h"

namespace {

using base::log::LogRecord;

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::log::SetLogLevel(6);
    // The sink is also called from the worker threads in the threads test, so appends are taken
    // under the mutex.
    base::log::SetLogSink([this](LogRecord&& r) {
      std::lock_guard<std::mutex> lock(mutex_);
      records_.push_back(std::move(r));
    });
  }
  // Removing the sink stops later logging from reaching a lambda that captured this fixture.
  void TearDown() override { base::log::SetLogSink(nullptr); }

  std::vector<LogRecord> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each level case compares only the lines written since the previous Take.
    return std::move(records_);
  }

  std::mutex mutex_;
  std::vector<LogRecord> records_;
};

enum class Shade { kLight = 2, kNone = -1 };

void LogAtEveryLevel() {
  ADV_LOG(1) << "one";
  ADV_LOG(3) << "three";
  ADV_LOG(4) << "four";
  ADV_LOG(6) << "six";
}

TEST_F(LogWriterTest, HostLevelDecidesWhichSitesCompose) {
  struct Case {
    int host_level;
    std::vector<std::string> expected;
  };
  // A site writes when its level is at most the host level: host 3 gives "one" and "three", 0
  // gives nothing, and 7 matches 6.
  const Case cases[] = {
      {0, {}},
      {1, {"one"}},
      {3, {"one", "three"}},
      {4, {"one", "three", "four"}},
      {6, {"one", "three", "four", "six"}},
      {7, {"one", "three", "four", "six"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_level);
    base::log::SetLogLevel(c.host_level);
    LogAtEveryLevel();
    std::vector<std::string> texts;
    for (const LogRecord& r : Take()) texts.push_back(r.text);
    EXPECT_EQ(texts, c.expected);
  }
}

TEST_F(LogWriterTest, FilteredSiteEvaluatesNothingItStreams) {
  int evaluated = 0;
  auto costly = [&evaluated] {
    ++evaluated;
    return std::string("x");
  };
  base::log::SetLogLevel(3);
  ADV_LOG(6) << costly() << costly();
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(Take().empty());
  ADV_LOG(3) << costly();
  EXPECT_EQ(evaluated, 1);
  // The level is read afresh at every visit.
  base::log::SetLogLevel(6);
  ADV_LOG(6) << costly();
  EXPECT_EQ(evaluated, 2);
}

TEST_F(LogWriterTest, WrittenFormOfEachArgumentType) {
  const char* null_text = nullptr;
  const char* some_text = "held";
  const std::string str = "str";
  // In the expected text, "" adds nothing, the null pointer writes "nullptr", the bools write 1
  // and 0, kLight writes 2 and kNone writes 4294967295.
  ADV_LOG(6) << "lit" << "" << null_text << some_text << str << true << false
             << 42 << -7 << 4294967295u << -9000000000L << 18446744073709551615UL
             << Shade::kLight << Shade::kNone;
  auto records = Take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text,
            "litnullptrheldstr1042-74294967295-9000000000"
            "1844674407370955161524294967295");
}

TEST_F(LogWriterTest, LineCarriesBaseNameLineFunctionAndEmptyTag) {
  // Takes the number of the next line, where the logging call sits.
  const int line = __LINE__ + 1;
  ADV_LOG(3) << "where";
  // Inside a lambda the function field is expected to read "operator()".
  [] { ADV_LOG(6) << "in lambda"; }();
  auto records = Take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].file, "log_writer_test.cc");
  EXPECT_EQ(records[0].line, line);
  EXPECT_EQ(records[0].function, "TestBody");
  EXPECT_EQ(records[0].level, 3);
  EXPECT_EQ(records[0].tag, "");
  EXPECT_EQ(records[1].function, "operator()");
}

TEST_F(LogWriterTest, TextIsCutAt1024AcrossPieces) {
  const std::string a(1000, 'a');
  const std::string b(100, 'b');
  // 1000 plus 100 characters runs 76 past 1024, so the text keeps 24 'b' characters and "tail" is
  // dropped.
  ADV_LOG(6) << a << b << "tail";
  ADV_LOG(6) << "next";  // the stream starts clean after a cut line
  ADV_LOG(1) << std::string(1024, 'c');
  auto records = Take();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, a + std::string(24, 'b'));
  EXPECT_EQ(records[1].text, "next");
  EXPECT_EQ(records[2].text.size(), 1024u);
}

TEST_F(LogWriterTest, ZeroInsideAStringEndsTheText) {
  // The text stops at the embedded zero, and even the "ef" streamed afterwards is lost.
  ADV_LOG(6) << std::string("ab\0cd", 5) << "ef";
  auto records = Take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "ab");
}

TEST_F(LogWriterTest, ThreadsComposeInTheirOwnStreams) {
  constexpr int kLines = 500;
  auto worker = [](char c) {
    for (int i = 0; i < kLines; ++i)
      ADV_LOG(6) << std::string(10, c) << i << std::string(10, c);
  };
  std::thread t1(worker, 'x');
  std::thread t2(worker, 'y');
  t1.join();
  t2.join();
  auto records = Take();
  ASSERT_EQ(records.size(), 2u * kLines);
  for (const LogRecord& r : records) {
    const char c = r.text[0];
    ASSERT_TRUE(c == 'x' || c == 'y');
    // A line holding both letters would mean two threads wrote into one record.
    EXPECT_EQ(r.text.find(c == 'x' ? 'y' : 'x'), std::string::npos) << r.text;
    EXPECT_EQ(r.text.substr(r.text.size() - 10), std::string(10, c));
  }
}

}  // namespace
