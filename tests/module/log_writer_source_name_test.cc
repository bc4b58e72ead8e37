// A file that is part of a larger source unit writes lines that name the
// unit, not the file.
#define ADV_LOG_SOURCE_FILE "advertisements/split/whole_unit.cc"

#include <gtest/gtest.h>

#include <vector>

#include "advertisements/module/log_writer.h"
#include "host/base/log_control.h"

namespace {

using base::log::LogRecord;

TEST(LogWriterSourceNameTest, ALineNamesTheUnitItsFileBelongsTo) {
  std::vector<LogRecord> records;
  base::log::SetLogLevel(6);
  base::log::SetLogSink([&](LogRecord&& r) { records.push_back(std::move(r)); });
  ADV_LOG(6) << "split";
  base::log::SetLogSink(nullptr);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].file, "whole_unit.cc");
  EXPECT_EQ(records[0].function, "TestBody");
  EXPECT_EQ(records[0].text, "split");
}

}  // namespace
