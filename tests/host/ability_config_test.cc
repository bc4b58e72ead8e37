// The stand-in ability-configuration service: registrations by key, removal
// by key, changes told when the host says so, and what observers see.
#include "zorvansdk/ability_config_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/common/ability_config_control.h"
#include "zorvansdk/utils/service.h"

namespace {

namespace ability_config = host::ability_config;
using ability_config::AbilityConfigEvent;
using zorvansdk::AbilityConfigKey;

// Records each change as "group/id" followed by "+" or "-" for the key's flag, so a test can tell
// which registration a notice came from; on_change lets a test act from inside a delivery.
class RecordingDelegate : public zorvansdk::IAbilityConfigDelegate {
 public:
  void OnAbilityConfigChanged(const AbilityConfigKey& key) override {
    // The suffix shows the key arrives as the delegate registered it: in the first test first_
    // registered g/a with false and hears "g/a-", while second_ registered it with true and hears
    // "g/a+".
    heard.push_back(key.group_id + "/" + key.id + (key.flag ? "+" : "-"));
    if (on_change) on_change();
  }
  std::vector<std::string> heard;
  std::function<void()> on_change;
};

class AbilityConfigTest : public ::testing::Test {
 protected:
  // Each test starts from an empty registry and logs every control event as "<kind name>
  // group/id", for example "registered g/a"; the destructor removes the observer before resetting,
  // so the lambda capturing this is gone before the fixture is.
  AbilityConfigTest() {
    ability_config::Reset();
    observer_ = ability_config::AddObserver([this](const AbilityConfigEvent& e) {
      events_.push_back(std::string(ability_config::AbilityConfigEventName(
                            e.kind)) +
                        " " + e.group_id + "/" + e.id);
    });
  }
  ~AbilityConfigTest() override {
    ability_config::RemoveObserver(observer_);
    ability_config::Reset();
  }

  // Looked up on every call, because the lookup answers null while the host has withdrawn the
  // service (see the last test).
  zorvansdk::AbilityConfigService* service() {
    return zorvansdk::utils::service::GetAbilityConfigService();
  }

  RecordingDelegate first_;
  RecordingDelegate second_;
  std::vector<std::string> events_;
  // Handle returned by AddObserver, needed to remove the observer again.
  int observer_ = 0;
};

TEST_F(AbilityConfigTest, ChangesReachTheDelegatesOfTheirKeyOnly) {
  ASSERT_NE(service(), nullptr);
  service()->RegisterAbilityConfigDelegate(
      &first_, {AbilityConfigKey("g", "a", false), AbilityConfigKey("g", "b", true)});
  service()->RegisterAbilityConfigDelegate(&second_, {AbilityConfigKey("g", "a", true)});
  // Two delegates hold g/a even though their flags differ, and three registrations exist overall
  // once first_'s g/b is counted.
  EXPECT_EQ(ability_config::DelegateCount("g", "a"), 2u);
  EXPECT_EQ(ability_config::TotalDelegateCount(), 3u);

  // Notify returns how many delegates were told: 2 for g/a, 1 for g/b, and 0 for a key nobody
  // holds, including the same id under another group.
  EXPECT_EQ(ability_config::Notify("g", "a"), 2u);
  EXPECT_EQ(ability_config::Notify("g", "b"), 1u);
  EXPECT_EQ(ability_config::Notify("g", "c"), 0u);
  EXPECT_EQ(ability_config::Notify("h", "a"), 0u);
  // Each hears the key as it registered it.
  EXPECT_EQ(first_.heard, (std::vector<std::string>{"g/a-", "g/b+"}));
  EXPECT_EQ(second_.heard, std::vector<std::string>{"g/a+"});
}

TEST_F(AbilityConfigTest, RegisteringAKeyTwiceKeepsOneRegistration) {
  service()->RegisterAbilityConfigDelegate(&first_, {AbilityConfigKey("g", "a", false)});
  // Re-registering g/a with either flag, a null delegate and an empty key list all leave exactly
  // one registration; the first registration's false flag is the one kept, as the heard "g/a-"
  // shows.
  service()->RegisterAbilityConfigDelegate(
      &first_, {AbilityConfigKey("g", "a", true), AbilityConfigKey("g", "a", false)});
  service()->RegisterAbilityConfigDelegate(nullptr, {AbilityConfigKey("g", "a", false)});
  service()->RegisterAbilityConfigDelegate(&second_, {});
  EXPECT_EQ(ability_config::TotalDelegateCount(), 1u);
  EXPECT_EQ(ability_config::Notify("g", "a"), 1u);
  EXPECT_EQ(first_.heard, std::vector<std::string>{"g/a-"});
  // Only the first registration produces a "registered" event; the repeats and the refused calls
  // report nothing.
  EXPECT_EQ(events_, (std::vector<std::string>{"registered g/a", "notified g/a"}));
}

TEST_F(AbilityConfigTest, RemovalIsByKeyAndOnlyWhatIsHeldIsReported) {
  service()->RegisterAbilityConfigDelegate(
      &first_, {AbilityConfigKey("g", "a", false), AbilityConfigKey("g", "b", false)});
  // Cleared so that only the removals are compared.
  events_.clear();
  // Of these four removals only this one matches a held pair; the repeat, the unregistered
  // delegate and the other group change nothing and report no event.
  service()->UnregisterAbilityConfigDelegate(&first_, "g", "a");
  service()->UnregisterAbilityConfigDelegate(&first_, "g", "a");
  service()->UnregisterAbilityConfigDelegate(&second_, "g", "b");
  service()->UnregisterAbilityConfigDelegate(&first_, "h", "b");
  EXPECT_EQ(events_, std::vector<std::string>{"removed g/a"});
  EXPECT_FALSE(ability_config::IsRegistered("g", "a", &first_));
  EXPECT_TRUE(ability_config::IsRegistered("g", "b", &first_));
  EXPECT_EQ(ability_config::Notify("g", "a"), 0u);
  EXPECT_TRUE(first_.heard.empty());
}

TEST_F(AbilityConfigTest, ADelegateRemovedDuringANoticeIsNotToldAfterwards) {
  service()->RegisterAbilityConfigDelegate(&first_, {AbilityConfigKey("g", "a", false)});
  service()->RegisterAbilityConfigDelegate(&second_, {AbilityConfigKey("g", "a", false)});
  // During first_'s notice both delegates are removed; second_, registered when Notify began, must
  // then not be told, so Notify counts 1.
  first_.on_change = [this] {
    service()->UnregisterAbilityConfigDelegate(&second_, "g", "a");
    service()->UnregisterAbilityConfigDelegate(&first_, "g", "a");
  };
  EXPECT_EQ(ability_config::Notify("g", "a"), 1u);
  EXPECT_EQ(first_.heard.size(), 1u);
  EXPECT_TRUE(second_.heard.empty());
  EXPECT_EQ(ability_config::TotalDelegateCount(), 0u);
}

// Withdrawing the service only makes lookups answer null; registrations made earlier survive and
// are notified once it is offered again.
TEST_F(AbilityConfigTest, AnUnavailableServiceKeepsItsRegistrations) {
  service()->RegisterAbilityConfigDelegate(&first_, {AbilityConfigKey("g", "a", false)});
  ability_config::SetServiceAvailable(false);
  EXPECT_EQ(service(), nullptr);
  EXPECT_EQ(ability_config::DelegateCount("g", "a"), 1u);
  ability_config::SetServiceAvailable(true);
  ASSERT_NE(service(), nullptr);
  EXPECT_EQ(ability_config::Notify("g", "a"), 1u);
}

}  // namespace
