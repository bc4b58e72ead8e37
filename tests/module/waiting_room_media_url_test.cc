// The waiting-room media page address: the process-wide store behind it, the
// host's address check on every replacement, and the page address built for
// one advertisement's video. A test that stores an address puts back the one
// it found, so each starts from the default address.
#include "advertisements/waiting_room/util.h"

#include <gtest/gtest.h>

#include <string>

#include "host/testing/fake_host.h"
#include "tests/module/waiting_room_test_support.h"
#include "zorvan_common/utils/web.h"

namespace advertisements {
namespace {

using host::testing::FakeHost;

constexpr char kMediaPath[] = "/v2/waiting-room-video";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(WaitingRoomMediaUrlTest, DefaultIsTheMediaPageOverHttps) {
  const std::string url = GetWaitingRoomMediaUrl();
  EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  EXPECT_TRUE(EndsWith(url, kMediaPath)) << url;
  EXPECT_TRUE(zorvan_common::utils::web::IsUrlValid(url)) << url;
  EXPECT_EQ(GetWaitingRoomMediaUrl(), url);
}

TEST(WaitingRoomMediaUrlTest, OnlyAddressesTheHostAcceptsReplaceTheStore) {
  FakeHost host;
  testing::MediaUrlKept kept;
  const struct {
    const char* url;
    bool accepted;
  } kCases[] = {
      {"http://127.0.0.1:8080/p", true},
      {"https://a.example/v", true},
      {"", false},
      {"   ", false},
      {"not a url", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://x/y", false},
      {"https://", false},
      {"https://media.example/v2/waiting-room-video?x=1 2", false},
      {"https://media.example/v2/waiting-room-video", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    const std::string before = GetWaitingRoomMediaUrl();
    host.ClearLogs();
    SetWaitingRoomMediaUrl(c.url);
    if (c.accepted) {
      EXPECT_EQ(GetWaitingRoomMediaUrl(), c.url);
      EXPECT_TRUE(host.HasLog(6, std::string("waiting room media url::") + c.url));
      EXPECT_FALSE(host.HasLog(1, "waiting room media url is invalid"));
    } else {
      EXPECT_EQ(GetWaitingRoomMediaUrl(), before);
      EXPECT_TRUE(host.HasLog(
          1, std::string("waiting room media url is invalid: url =") + c.url));
      EXPECT_FALSE(host.HasLog("waiting room media url::"));
    }
  }
}

TEST(WaitingRoomMediaPageUrlTest, EveryReservedCharacterOfAValueIsEncodedAndTheSeparatorsKept) {
  testing::MediaUrlKept kept;
  const std::string base = "https://media.example/v2/waiting-room-video";
  SetWaitingRoomMediaUrl(base);
  const struct {
    const char* material;
    int64_t id;
    int64_t task_id;
    const char* query;  // after the base
  } kCases[] = {
      // Every reserved character inside a value is encoded; the page's own
      // "?url=", "?id=" and "&task_id=" stay as they are.
      {"https://cdn.example/v.mp4", 40, 7,
       "?url=https%3A%2F%2Fcdn.example%2Fv.mp4?id=40&task_id=7"},
      // A material's own "?id=" can no longer give the page a second id.
      {"https://cdn.example/v.mp4?id=1", 40, 7,
       "?url=https%3A%2F%2Fcdn.example%2Fv.mp4%3Fid%3D1?id=40&task_id=7"},
      {"https://u@cdn.example:8443/a/b.mp4?k=v", 40, 7,
       "?url=https%3A%2F%2Fu%40cdn.example%3A8443%2Fa%2Fb.mp4%3Fk%3Dv"
       "?id=40&task_id=7"},
      // A signed link's "&" would otherwise cut the url value short.
      {"https://cdn.example/v.mp4?sig=a&exp=1", 40, 7,
       "?url=https%3A%2F%2Fcdn.example%2Fv.mp4%3Fsig%3Da%26exp%3D1"
       "?id=40&task_id=7"},
      // "#" would otherwise move id and task_id into the fragment.
      {"https://cdn.example/v.mp4#t=5", 40, 7,
       "?url=https%3A%2F%2Fcdn.example%2Fv.mp4%23t%3D5?id=40&task_id=7"},
      {"https://cdn.example/my video.mp4", 40, 7,
       "?url=https%3A%2F%2Fcdn.example%2Fmy%20video.mp4?id=40&task_id=7"},
      {"https://cdn.example/100%+1", 40, 7,
       "?url=https%3A%2F%2Fcdn.example%2F100%25%2B1?id=40&task_id=7"},
      {"https://cdn.example/\xC3\xA9\n", 40, 7,
       "?url=https%3A%2F%2Fcdn.example%2F%C3%A9%0A?id=40&task_id=7"},
      {"a-b.c_d~e", 40, 7, "?url=a-b.c_d~e?id=40&task_id=7"},
      {"v.mp4", 0, 0, "?url=v.mp4?id=0&task_id=0"},
      {"v.mp4", 40, -1, "?url=v.mp4?id=40&task_id=-1"},
      {"v.mp4", 40, 2147483647, "?url=v.mp4?id=40&task_id=2147483647"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.material);
    EXPECT_EQ(MakeWaitingRoomMediaPageUrl(c.material, c.id, c.task_id),
              base + c.query);
  }
}

TEST(WaitingRoomMediaPageUrlTest, NoMaterialGivesNoAddressAtAll) {
  EXPECT_EQ(MakeWaitingRoomMediaPageUrl("", 40, 7), "");
}

TEST(WaitingRoomMediaPageUrlTest, BuiltFromTheAddressStoredAtThatTime) {
  testing::MediaUrlKept kept;
  const std::string first =
      MakeWaitingRoomMediaPageUrl("https://cdn.example/v.mp4", 40, 7);
  EXPECT_EQ(first.rfind(GetWaitingRoomMediaUrl() + "?url=", 0), 0u) << first;

  SetWaitingRoomMediaUrl("http://127.0.0.1:9/page");
  EXPECT_EQ(MakeWaitingRoomMediaPageUrl("https://cdn.example/v.mp4", 40, 7),
            "http://127.0.0.1:9/page?url=https%3A%2F%2Fcdn.example%2Fv.mp4"
            "?id=40&task_id=7");
}

}  // namespace
}  // namespace advertisements
