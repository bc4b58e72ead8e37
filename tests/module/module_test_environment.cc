// Before the first test of the process: what the library's load registered,
// which a test that ends the singleton scope registers again.
#include <gtest/gtest.h>

#include "tests/module/module_test_support.h"

namespace {

class LoadTimeState : public ::testing::Environment {
 public:
  void SetUp() override { advertisements::testing::LoadTimeBannerWidget(); }
};

::testing::Environment* const kLoadTimeState =
    ::testing::AddGlobalTestEnvironment(new LoadTimeState);

}  // namespace
