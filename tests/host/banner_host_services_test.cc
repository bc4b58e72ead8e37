// Host services the home banner uses: parsed web addresses, the
// company-contact invitation, the action threshold on the host clock and
// extension commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/net/url.h"
#include "framework/extension/extension.h"
#include "framework/view_model/view_model.h"
#include "host/common/clock.h"
#include "host/common/company_contacts_control.h"
#include "host/framework/extension_control.h"
#include "zorvan_common/utils/company_contacts.h"

namespace {

using base::variant::Variant;

// Each case gives a text, its expected validity, the lower-cased scheme and host, and the decoded
// md5 query value.
TEST(WebAddressTest, ParsesSchemeHostAndDecodedQueryValues) {
  struct Case {
    const char* text;
    bool valid;
    const char* scheme;
    const char* host;
    const char* md5;
  } cases[] = {
      {"https://cdn.test/a.png?md5=abc&w=1", true, "https", "cdn.test", "abc"},
      {"HTTP://CDN.TEST/a.png?w=1&md5=x%20y", true, "http", "cdn.test", "x y"},
      {"https://cdn.test/a.png?md5=first&md5=second", true, "https", "cdn.test", "first"},
      {"https://cdn.test/a.png", true, "https", "cdn.test", ""},
      {"file:///etc/passwd?md5=1", true, "file", "", "1"},
      {"javascript:alert(1)", true, "javascript", "", ""},
      {"not an address", false, "", "", ""},
      {"", false, "", "", ""},
      {"http://exa mple.test/", false, "", "", ""},
  };
  // Traced through the table: scheme and host are lower-cased, %20 in a query value decodes to a
  // space, the first of repeated keys wins, a missing key gives "", and a text that does not parse
  // (no scheme, empty, a space in the host) is invalid with empty parts. Parsing accepts any
  // scheme, including file and javascript.
  for (const Case& c : cases) {
    const base::net::URL url = base::net::URL::From(c.text);
    EXPECT_EQ(url.IsValid(), c.valid) << c.text;
    EXPECT_EQ(url.scheme(), c.scheme) << c.text;
    EXPECT_EQ(url.host(), c.host) << c.text;
    EXPECT_EQ(url.GetQueryValue("md5"), c.md5) << c.text;
  }
  // A default-constructed URL is invalid.
  EXPECT_FALSE(base::net::URL().IsValid());
  // HasQueryValue tells a present but empty value from an absent key, which GetQueryValue cannot,
  // since both give "".
  EXPECT_TRUE(base::net::URL::From("https://a.test/?md5=").HasQueryValue("md5"));
  EXPECT_FALSE(base::net::URL::From("https://a.test/?m=1").HasQueryValue("md5"));
}

TEST(ContactInviteTest, RecordsEachInvitationWithItsContextAndOrigin) {
  std::vector<std::string> watched;
  const int observer = host::AddContactInviteObserver(
      [&](const host::ContactInvite& invite) { watched.push_back(invite.origin); });
  // The invitation records the context's view_model_type; a null context is recorded as -1.
  auto context = std::make_shared<framework::Context>();
  context->view_model_type = 31;
  zorvan_common::utils::company_contacts::CompanyContactInviteMember(
      context, "zorvan://page/home");
  zorvan_common::utils::company_contacts::CompanyContactInviteMember(nullptr, "other");
  const auto invites = host::ContactInvites();
  ASSERT_EQ(invites.size(), 2u);
  EXPECT_EQ(invites[0].context_view_model_type, 31);
  EXPECT_EQ(invites[0].origin, "zorvan://page/home");
  EXPECT_EQ(invites[1].context_view_model_type, -1);
  EXPECT_EQ(watched, (std::vector<std::string>{"zorvan://page/home", "other"}));
  // After the observer is removed and the list reset, a later invitation is still recorded but no
  // longer watched.
  host::RemoveContactInviteObserver(observer);
  host::ResetContactInvites();
  zorvan_common::utils::company_contacts::CompanyContactInviteMember(nullptr, "late");
  EXPECT_EQ(host::ContactInvites().size(), 1u);
  EXPECT_EQ(watched.size(), 2u);
}

TEST(ActionThresholdTest, HitsOnlyWithinTheThresholdOfTheActionsLastRecord) {
  host::clock::Reset();
  framework::ViewModel view_model;
  // Action 7 has no record yet, so it cannot hit.
  EXPECT_FALSE(view_model.IsHitActionThreshold(7, nullptr, 300));
  view_model.RecordLastAction4Threshold(7);
  EXPECT_TRUE(view_model.IsHitActionThreshold(7, nullptr, 300));
  EXPECT_FALSE(view_model.IsHitActionThreshold(8, nullptr, 300));  // per action
  // 299 time units after the record, 7 is still inside a 300 threshold; at exactly 300 it no
  // longer hits, so a hit needs elapsed below the threshold. A threshold of 301 hits again and 0
  // never hits.
  host::clock::Advance(299);
  EXPECT_TRUE(view_model.IsHitActionThreshold(7, nullptr, 300));
  host::clock::Advance(1);
  EXPECT_FALSE(view_model.IsHitActionThreshold(7, nullptr, 300));
  EXPECT_TRUE(view_model.IsHitActionThreshold(7, nullptr, 301));
  EXPECT_FALSE(view_model.IsHitActionThreshold(7, nullptr, 0));
  // A clock reset (tests only) never leaves an action blocked.
  view_model.RecordLastAction4Threshold(7);
  host::clock::Reset();
  EXPECT_FALSE(view_model.IsHitActionThreshold(7, nullptr, 300));
}

// A minimal ExtensionImpl; only the view model type has to be supplied.
class ProbeExtension : public framework::extension::ExtensionImpl {
 public:
  int GetViewModelType() override { return 0; }
};

TEST(ExtensionCommandTest, RecordsEachCommandWithItsExtensionAndArguments) {
  host::ResetExtensionService();
  std::vector<std::string> watched;
  const int observer = host::AddExtensionCommandObserver(
      [&](const host::ExtensionCommand& command) { watched.push_back(command.name); });
  ProbeExtension extension;
  extension.SetExtensionId("module:extension:probe");
  EXPECT_EQ(extension.GetExtensionId(), "module:extension:probe");
  Variant args = Variant::EmptyMap();
  args.Set("width", 3);
  // Both calls return true and are recorded in order with the extension's id; has_args separates a
  // null argument pointer from a map, whose content is kept equal to what was passed.
  EXPECT_TRUE(extension.ExecuteCommand("FirstCommand", &args));
  EXPECT_TRUE(extension.ExecuteCommand("SecondCommand", nullptr));
  const auto commands = host::ExtensionCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].extension_id, "module:extension:probe");
  EXPECT_TRUE(commands[0].has_args);
  EXPECT_EQ(commands[0].args, args);
  EXPECT_FALSE(commands[1].has_args);
  EXPECT_EQ(watched, (std::vector<std::string>{"FirstCommand", "SecondCommand"}));
  // After the observer is removed and the service reset, the record is empty.
  host::RemoveExtensionCommandObserver(observer);
  host::ResetExtensionService();
  EXPECT_TRUE(host::ExtensionCommands().empty());
}

}  // namespace
