// The advertisement record read from material answers: its map of keys, the
// nested descriptions and what unreadable input leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/advertisement_data_info.h"
#include "advertisements/inmeeting_model/advertisement_data_info_parser.h"
#include "host/testing/fake_host.h"
#include "host/testing/material_fixture.h"
#include "util/crypto.h"

namespace advertisements {
namespace {

using base::json::JsonValue;
using base::variant::Variant;
using host::testing::MaterialData;
using host::testing::MaterialFixture;

// Short names for the Variant type codes that MapKeys uses to say which kind each map value must
// carry.
constexpr int kString = Variant::kTypeString;
constexpr int kInt64 = Variant::kTypeInt64;
constexpr int kUInt64 = Variant::kTypeUInt64;

// One key of the record's map, paired with the Variant type code its value must have.
struct KeyType {
  const char* key;
  int type;
};

// The record map's contract with its subscribers.
const std::vector<KeyType>& MapKeys() {
  // Built once on first call and returned by reference; the 41 entries are 35 string keys, 4 int64
  // keys (delay_time, easter_egg_show_time, pendant_show_time, tc_type) and 2 uint64 keys
  // (start_time, end_time).
  static const std::vector<KeyType> keys = {
      {"redirect_type", kString},
      {"redirect_href", kString},
      {"is_need_auth", kString},
      {"delay_time", kInt64},
      {"show_time", kString},
      {"easter_egg_bg_color", kString},
      {"easter_egg_key", kString},
      {"easter_egg_link", kString},
      {"easter_egg_link_color", kString},
      {"easter_egg_material", kString},
      {"easter_egg_material_url", kString},
      {"easter_egg_material_fmt", kString},
      {"easter_egg_material_md5", kString},
      {"easter_egg_material_local_path", kString},
      {"easter_egg_pendant", kString},
      {"easter_egg_pendant_url", kString},
      {"easter_egg_pendant_fmt", kString},
      {"easter_egg_pendant_md5", kString},
      {"easter_egg_pendant_local_path", kString},
      {"easter_egg_show_time", kInt64},
      {"easter_egg_toast", kString},
      {"easter_egg_toast_color", kString},
      {"pendant_show_time", kInt64},
      {"group_id", kString},
      {"task_id", kString},
      {"material_id", kString},
      {"tc_type", kInt64},
      {"ad_type", kString},
      {"ad_interaction_type", kString},
      {"inner_redirect_href", kString},
      {"app_deep_link", kString},
      {"app_u_link", kString},
      {"app_h5_link", kString},
      {"mini_program_original_id", kString},
      {"mini_program_original_url", kString},
      {"ad_logo_text", kString},
      {"ad_logo_text_color", kString},
      {"open_app_id", kString},
      {"open_app_url", kString},
      {"start_time", kUInt64},
      {"end_time", kUInt64},
  };
  return keys;
}

// Wraps the out-parameter conversion so tests can compare and query maps as values.
Variant ToMap(const AdvertisementDataInfo& record) {
  Variant map;
  AdvertisementDataInfoToVariant(record, &map);
  return map;
}

// Serialises a tree back to text, the form Parse takes as its input.
std::string Text(const JsonValue& value) { return value.ToString(); }

// Base64 text, the form in which the answer carries picture content and the three sub-objects.
std::string B64(const std::string& text) {
  return util::crypto::Encode64(text);
}

// Each test gets a fresh FakeHost, so its logs hold only what that test's calls wrote.
class AdvertisementRecordTest : public ::testing::Test {
 protected:
  // Warning lines (level 3) in order.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const auto& record : host_.Logs()) {
      // Level 3 lines are the warnings the parsers write; other levels, such as the level 6 info
      // line, are left out.
      if (record.level == 3) texts.push_back(record.text);
    }
    return texts;
  }

  // Reads `data` as a material answer's data text.
  MaterialAnswer Parse(const std::string& data,
                       AdvertisementDataInfo* record) {
    // The JsonValue holds the text as a string, not as a parsed tree: ParseAdvertisementResponse
    // parses it itself, and a value holding an object instead gives kNotJson.
    const JsonValue value(data);
    return ParseAdvertisementResponse(&value, record);
  }

  host::testing::FakeHost host_;
};

// A record built by its default constructor must map to exactly the listed keys, each of its
// listed type and empty or zero.
TEST_F(AdvertisementRecordTest, DefaultRecordMapsToFortyOneEmptyOrZeroKeys) {
  const Variant map = ToMap(AdvertisementDataInfo());
  ASSERT_TRUE(map.IsMap());
  EXPECT_EQ(map.Size(), kAdvertisementDataInfoKeyCount);
  // Ties the key list to the count constant, so a field added to the record fails here until
  // MapKeys lists it too.
  EXPECT_EQ(MapKeys().size(), kAdvertisementDataInfoKeyCount);
  for (const KeyType& expected : MapKeys()) {
    SCOPED_TRACE(expected.key);
    const Variant* value = map.Get(expected.key);
    // ASSERT returns from the whole test, so a missing key ends the run rather than dereferencing
    // null.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetType(), expected.type);
    if (expected.type == kString) {
      EXPECT_EQ(value->AsString(), "");
    } else {
      // AsUint64 reads zero for both the int64 and the uint64 kinds.
      EXPECT_EQ(value->AsUint64(), 0u);
    }
  }
}

TEST_F(AdvertisementRecordTest, FullAnswerFillsEveryFieldAndTheMap) {
  // Only these four fields are set by the test; the other values come from MaterialFixture and are
  // restated one by one below.
  MaterialFixture fixture;
  fixture.show_time = "10";
  fixture.inner_redirect_href = "zorvan://inner";
  fixture.mini_program_original_id = "gh_1";
  fixture.mini_program_original_url = "pages/x";
  const JsonValue data = MaterialData(fixture);
  AdvertisementDataInfo record;
  ASSERT_EQ(Parse(Text(data), &record), MaterialAnswer::kRecord);

  const Variant map = ToMap(record);
  Variant expected;
  // The three setters cast to long long or unsigned long long so each expected value gets the same
  // Variant kind as the real map, and EXPECT_EQ compares kinds as well as values.
  auto s = [&](const char* key, const std::string& value) {
    expected.Set(key, value);
  };
  auto i = [&](const char* key, int64_t value) {
    expected.Set(key, static_cast<long long>(value));
  };
  auto u = [&](const char* key, uint64_t value) {
    expected.Set(key, static_cast<unsigned long long>(value));
  };
  s("redirect_type", "1");
  s("redirect_href", "https://ads.zorvan.test/landing");
  s("is_need_auth", "0");
  i("delay_time", 3);
  s("show_time", "10");
  s("easter_egg_bg_color", "#FFFFFF");
  s("easter_egg_key", "k1");
  s("easter_egg_link", "More");
  s("easter_egg_link_color", "#0066FF");
  // The map keeps the raw description text; it is taken from the answer instead of being restated.
  s("easter_egg_material", data["easter_egg_material"].AsString());
  s("easter_egg_material_url", "http://127.0.0.1/m1.png");
  s("easter_egg_material_fmt", "png");
  s("easter_egg_material_md5", "9e107d9d372bb6826bd81d3542a419d6");
  // Reading an answer never fills the local paths, so they stay empty.
  s("easter_egg_material_local_path", "");
  s("easter_egg_pendant", data["easter_egg_pendant"].AsString());
  s("easter_egg_pendant_url", "http://127.0.0.1/p1.gif");
  s("easter_egg_pendant_fmt", "gif");
  s("easter_egg_pendant_md5", "e4d909c290d0fb1ca068ffaddf22cbd0");
  s("easter_egg_pendant_local_path", "");
  i("easter_egg_show_time", 5);
  s("easter_egg_toast", "Hello");
  s("easter_egg_toast_color", "#000000");
  i("pendant_show_time", 30);
  s("group_id", "g1");
  s("task_id", "t1");
  s("material_id", "m1");
  i("tc_type", 2);
  s("ad_type", "1");
  s("ad_interaction_type", "1");
  s("inner_redirect_href", "zorvan://inner");
  s("app_deep_link", "zorvanapp://open/x");
  s("app_u_link", "https://u.zorvan.test/x");
  s("app_h5_link", "https://h5.zorvan.test/x");
  s("mini_program_original_id", "gh_1");
  s("mini_program_original_url", "pages/x");
  s("ad_logo_text", "AD");
  s("ad_logo_text_color", "#FFFFFF");
  s("open_app_id", "app42");
  s("open_app_url", "https://apps.zorvan.test/42");
  u("start_time", 1700000000);
  u("end_time", 1800000000);
  EXPECT_EQ(map, expected) << framework::VariantToString(map);
  EXPECT_TRUE(Warnings().empty());
  // A full answer still logs the appbox third app info at level 6, quoting its open_app_id.
  EXPECT_TRUE(host_.HasLog(
      6, "appbox third app info: {\"open_app_id\":\"app42\""));
}

TEST_F(AdvertisementRecordTest, RecordCopiesAreIndependent) {
  AdvertisementDataInfo record;
  ASSERT_EQ(Parse(Text(MaterialData(MaterialFixture())), &record),
            MaterialAnswer::kRecord);
  // Changing a string field of the copy must leave the original unchanged, while the copy keeps
  // every other field it was given.
  AdvertisementDataInfo copy = record;
  copy.easter_egg_material_local_path = "/tmp/x";
  EXPECT_EQ(record.easter_egg_material_local_path, "");
  EXPECT_EQ(ToMap(copy).GetString("task_id"), "t1");
}

// One picture description and what reading it must leave in the url, md5 and fmt fields, plus the
// single warning expected.
struct PictureCase {
  const char* name;
  std::string description;
  std::string url;
  std::string md5;
  std::string fmt;
  // The warning with "material" in it; "" for none.
  std::string warning;
};

// The url is taken as a JsonValue so cases can put a non-string there; the content is always
// stored as a string.
std::string Picture(const JsonValue& url, const std::string& content) {
  JsonValue picture = JsonValue::Object();
  picture.Set("url", url);
  picture.Set("content", JsonValue(content));
  return picture.ToString();
}

TEST_F(AdvertisementRecordTest, PictureDescriptionsDegradeToTheirFallback) {
  // The Base64 content of an object whose md5 and format become the record's md5 and fmt.
  const std::string good = B64("{\"md5\":\"d41d\",\"format\":\"gif\"}");
  // A description that cannot be read leaves fmt at "png"; once the outer object reads, its url is
  // kept even when the content fails; array content gives an empty fmt with no warning; a
  // non-string url leaves the url empty while the content is still read.
  const std::vector<PictureCase> cases = {
      {"read", Picture("http://h/a.gif", good), "http://h/a.gif", "d41d",
       "gif", ""},
      {"empty text", "", "", "", "png", "material json parse error"},
      {"not json", "{\"url\":", "", "", "png", "material json parse error"},
      {"array", "[\"http://h/a.gif\"]", "", "", "png",
       "material json is not object"},
      {"string", "\"http://h/a.gif\"", "", "", "png",
       "material json is not object"},
      {"content not base64", Picture("http://h/a", "%%%***"), "http://h/a",
       "", "png", "content json parse error"},
      {"content base64 of bad json", Picture("http://h/a", B64("{\"md5\":")),
       "http://h/a", "", "png", "content json parse error"},
      {"content base64 of invalid utf-8",
       Picture("http://h/a", B64("{\"md5\":\"\xff\xfe\"}")), "http://h/a", "",
       "png", "content json parse error"},
      {"content missing", "{\"url\":\"http://h/a\"}", "http://h/a", "", "png",
       "content json parse error"},
      // The content's kind is not checked: a non-object reads as empty.
      {"content an array", Picture("http://h/a", B64("[1]")), "http://h/a", "",
       "", ""},
      {"url not a string", Picture(JsonValue(5), good), "", "d41d", "gif", ""},
  };
  // The same cases run through the material parser and then the pendant parser.
  for (const bool pendant : {false, true}) {
    for (const PictureCase& c : cases) {
      SCOPED_TRACE(std::string(pendant ? "pendant: " : "material: ") + c.name);
      // Logs are cleared per case so the warning check sees only this run.
      host_.ClearLogs();
      AdvertisementDataInfo record;
      std::string warning = c.warning;
      if (pendant) {
        record.easter_egg_pendant = c.description;
        ParsePendantDataInfo(&record);
        // The eight letters of "material" are swapped for "pendant", so "material json parse
        // error" becomes "pendant json parse error"; "content json parse error" is the same for
        // both.
        if (warning.rfind("material", 0) == 0) {
          warning = "pendant" + warning.substr(8);
        }
        EXPECT_EQ(record.easter_egg_pendant_url, c.url);
        EXPECT_EQ(record.easter_egg_pendant_md5, c.md5);
        EXPECT_EQ(record.easter_egg_pendant_fmt, c.fmt);
        // The other picture's fmt must stay "", showing each parser writes only its own fields.
        EXPECT_EQ(record.easter_egg_material_fmt, "");
      } else {
        record.easter_egg_material = c.description;
        ParseMaterialDataInfo(&record);
        EXPECT_EQ(record.easter_egg_material_url, c.url);
        EXPECT_EQ(record.easter_egg_material_md5, c.md5);
        EXPECT_EQ(record.easter_egg_material_fmt, c.fmt);
        EXPECT_EQ(record.easter_egg_pendant_fmt, "");
      }
      // Each case expects either no warning or exactly one.
      EXPECT_EQ(Warnings(), warning.empty() ? std::vector<std::string>()
                                            : std::vector<std::string>{warning});
    }
  }
}

// One of the three Base64 sub-object parsers, with the fields it owns.
struct SubObjectParser {
  const char* name;
  // The key in the answer whose value is the Base64 text of the sub-object.
  const char* answer_key;
  std::function<void(const JsonValue&, AdvertisementDataInfo*)> parse;
  // sub-object key -> field of the record.
  std::vector<std::pair<std::string, std::string AdvertisementDataInfo::*>>
      fields;
  // Logged when the value is absent, not a string, not Base64 or not valid JSON.
  std::string parse_warning;
  // Logged when the decoded JSON reads but is not an object.
  std::string object_warning;
};

std::vector<SubObjectParser> SubObjectParsers() {
  using R = AdvertisementDataInfo;
  return {
      {"appbox", "app_box_open_app_data", ParseAppboxThirdAppDataInfo,
       {{"open_app_id", &R::open_app_id}, {"open_app_url", &R::open_app_url}},
       "appbox third app json parse error",
       "appbox third app json is not object"},
      {"third app", "third_app_data", ParseThirdAppDataInfo,
       {{"u_link", &R::app_u_link},
        {"deep_link", &R::app_deep_link},
        {"h5", &R::app_h5_link}},
       "third app json parse error", "third app json is not object"},
      {"logo", "ad_logo_data", ParseAdvLogoDataInfo,
       {{"ad_logo_text", &R::ad_logo_text},
        {"ad_logo_text_color", &R::ad_logo_text_color}},
       "adv logo json parse error", "adv logo json is not object"},
  };
}

// The outcome a case expects: fields read, or cleared with one of the two warnings.
enum class Expect { kRead, kParseWarning, kObjectWarning };

struct SubObjectCase {
  const char* name;
  // The answer's value under the parser's key; null: key absent.
  std::function<JsonValue(const SubObjectParser&)> value;
  Expect expect;
};

TEST_F(AdvertisementRecordTest, SubObjectsDegradeToEmptyFields) {
  // Every value is "v-" plus its key, so each field's expected text follows from the key, e.g.
  // open_app_id reads as "v-open_app_id".
  auto object_of = [](const SubObjectParser& p) {
    JsonValue sub = JsonValue::Object();
    for (const auto& [key, field] : p.fields) sub.Set(key, "v-" + key);
    return sub;
  };
  // Plain JSON without Base64 and decoded bad JSON both count as parse errors; only decoded JSON
  // that is not an object gives the object warning.
  const std::vector<SubObjectCase> cases = {
      {"read",
       [&](const SubObjectParser& p) { return JsonValue(B64(Text(object_of(p)))); },
       Expect::kRead},
      {"absent", [](const SubObjectParser&) { return JsonValue(); },
       Expect::kParseWarning},
      {"not a string", [](const SubObjectParser&) { return JsonValue(12); },
       Expect::kParseWarning},
      {"not base64", [](const SubObjectParser&) { return JsonValue("!!@@##"); },
       Expect::kParseWarning},
      {"plain json, not base64",
       [&](const SubObjectParser& p) { return JsonValue(Text(object_of(p))); },
       Expect::kParseWarning},
      {"base64 of bad json",
       [](const SubObjectParser&) { return JsonValue(B64("{\"a\":")); },
       Expect::kParseWarning},
      {"base64 of invalid utf-8",
       [](const SubObjectParser&) { return JsonValue(B64("{\"a\":\"\xc3\x28\"}")); },
       Expect::kParseWarning},
      {"base64 of an array",
       [](const SubObjectParser&) { return JsonValue(B64("[\"x\"]")); },
       Expect::kObjectWarning},
      {"base64 of a number",
       [](const SubObjectParser&) { return JsonValue(B64("7")); },
       Expect::kObjectWarning},
  };
  for (const SubObjectParser& parser : SubObjectParsers()) {
    for (const SubObjectCase& c : cases) {
      SCOPED_TRACE(std::string(parser.name) + ": " + c.name);
      host_.ClearLogs();
      JsonValue answer = JsonValue::Object();
      answer.Set("task_id", "t1");
      const JsonValue value = c.value(parser);
      // A null value stands for the key being left out of the answer.
      if (!value.IsNull()) answer.Set(parser.answer_key, value);
      AdvertisementDataInfo record;
      // Owned fields start as "stale", so every failing case must clear them to "" rather than
      // leave them as they were.
      for (const auto& entry : parser.fields) record.*entry.second = "stale";
      // A field the parser does not own must come through unchanged.
      record.task_id = "kept";

      parser.parse(answer, &record);

      for (const auto& [key, field] : parser.fields) {
        EXPECT_EQ(record.*field, c.expect == Expect::kRead ? "v-" + key : "")
            << key;
      }
      EXPECT_EQ(record.task_id, "kept");
      std::vector<std::string> warnings;
      if (c.expect == Expect::kParseWarning) {
        warnings.push_back(parser.parse_warning);
      }
      if (c.expect == Expect::kObjectWarning) {
        warnings.push_back(parser.object_warning);
      }
      EXPECT_EQ(Warnings(), warnings);
    }
  }
}

// An answer that is not an object clears the owned fields and logs the base warning instead of the
// parser's own.
TEST_F(AdvertisementRecordTest, SubObjectParsersRefuseANonObjectAnswer) {
  for (const SubObjectParser& parser : SubObjectParsers()) {
    SCOPED_TRACE(parser.name);
    host_.ClearLogs();
    AdvertisementDataInfo record;
    for (const auto& entry : parser.fields) record.*entry.second = "stale";
    parser.parse(JsonValue::Array(), &record);
    for (const auto& entry : parser.fields) EXPECT_EQ(record.*entry.second, "");
    EXPECT_EQ(Warnings(), std::vector<std::string>{"base json is not object"});
  }
}

// With a null record each of the seven calls logs one "null pointer" warning: the response reader,
// the answer reader, the two picture parsers and the three sub-object parsers.
TEST_F(AdvertisementRecordTest, NullRecordIsRefusedByEveryStep) {
  const JsonValue answer = MaterialData(MaterialFixture());
  const JsonValue data(Text(answer));
  // A readable object answer still gives kNotObject when there is no record to fill.
  EXPECT_EQ(ParseAdvertisementResponse(&data, nullptr),
            MaterialAnswer::kNotObject);
  ParseAdvertisementDataInfo(answer, nullptr);
  ParseMaterialDataInfo(nullptr);
  ParsePendantDataInfo(nullptr);
  for (const SubObjectParser& parser : SubObjectParsers()) {
    parser.parse(answer, nullptr);
  }
  EXPECT_EQ(Warnings(), std::vector<std::string>(7, "null pointer"));

  host_.ClearLogs();
  for (const SubObjectParser& parser : SubObjectParsers()) {
    // With a null answer and a null record, the object check comes first: three base warnings and
    // no null pointer warnings.
    parser.parse(JsonValue(), nullptr);
  }
  EXPECT_EQ(Warnings(),
            std::vector<std::string>(3, "base json is not object"));
  // Converting into a null map must simply return.
  AdvertisementDataInfoToVariant(AdvertisementDataInfo(), nullptr);
}

TEST_F(AdvertisementRecordTest, StartAndEndTimesAreTakenOnlyFromIntegers) {
  struct Case {
    const char* name;
    JsonValue value;
    uint64_t expected;
  };
  // A value that no case writes, so it shows which inputs leave the field alone.
  constexpr uint64_t kUntouched = 99;
  // Negative integers clamp to 0 and the largest uint64 is kept whole; text, double, boolean or an
  // absent key leave the field at kUntouched.
  const std::vector<Case> cases = {
      {"positive", JsonValue(17), 17},
      {"zero", JsonValue(0), 0},
      {"negative", JsonValue(-5), 0},
      {"lowest", JsonValue(std::numeric_limits<int64_t>::min()), 0},
      {"above the signed range",
       JsonValue(std::numeric_limits<uint64_t>::max()),
       std::numeric_limits<uint64_t>::max()},
      {"text", JsonValue("17"), kUntouched},
      {"double", JsonValue(17.5), kUntouched},
      {"boolean", JsonValue(true), kUntouched},
      {"absent", JsonValue(), kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValue answer = JsonValue::Object();
    if (!c.value.IsNull()) {
      answer.Set("start_time", c.value);
      answer.Set("end_time", c.value);
    }
    AdvertisementDataInfo record;
    record.start_time = kUntouched;
    record.end_time = kUntouched;
    ParseAdvertisementDataInfo(answer, &record);
    EXPECT_EQ(record.start_time, c.expected);
    EXPECT_EQ(record.end_time, c.expected);
  }
}

TEST_F(AdvertisementRecordTest, OtherKeysReadAsTheirKindWhateverTheAnswerHolds) {
  struct Case {
    const char* name;
    std::string text;  // the answer's data text
    int64_t delay_time;
    std::string task_id;
  };
  const std::vector<Case> cases = {
      {"absent", "{}", 0, ""},
      {"wrong kinds", "{\"delay_time\":\"5\",\"task_id\":5}", 0, ""},
      {"double", "{\"delay_time\":2.9}", 2, ""},
      {"huge double", "{\"delay_time\":1e300}",
       std::numeric_limits<int64_t>::max(), ""},
      {"huge negative double", "{\"delay_time\":-1e300}",
       std::numeric_limits<int64_t>::min(), ""},
      {"unicode", "{\"task_id\":\"\\u00e9\\ud83d\\ude00\"}", 0,
       "\xc3\xa9\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvertisementDataInfo record;
    record.delay_time = 7;  // every read key is written, present or not
    record.task_id = "stale";
    JsonValue answer;
    // ParseFromJson returns 0 on success.
    ASSERT_EQ(answer.ParseFromJson(c.text), 0);
    ParseAdvertisementDataInfo(answer, &record);
    EXPECT_EQ(record.delay_time, c.delay_time);
    EXPECT_EQ(record.task_id, c.task_id);
  }
}

TEST_F(AdvertisementRecordTest, AnswersWithoutAnObjectGiveNoRecord) {
  struct Case {
    const char* name;
    std::string text;
    bool not_json;
  };
  // not_json marks text that fails to parse, including invalid UTF-8, a lone surrogate, an
  // out-of-range number and 5000 levels of nesting; valid JSON that is not an object gives
  // kNotObject.
  const std::vector<Case> cases = {
      {"empty", "", true},
      {"not json", "easter egg", true},
      {"truncated", Text(MaterialData(MaterialFixture())).substr(0, 100), true},
      {"invalid utf-8 in a string", "{\"task_id\":\"\xff\"}", true},
      {"lone surrogate", "{\"task_id\":\"\\ud800\"}", true},
      {"number out of range", "{\"delay_time\":1e400}", true},
      {"nested too deep", std::string(5000, '[') + std::string(5000, ']'),
       true},
      {"array", "[{\"task_id\":\"t1\"}]", false},
      {"string", "\"{}\"", false},
      {"number", "42", false},
      {"null", "null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearLogs();
    AdvertisementDataInfo record;
    // A failed read must leave the record exactly as it was.
    record.task_id = "untouched";
    EXPECT_EQ(Parse(c.text, &record), c.not_json ? MaterialAnswer::kNotJson
                                                 : MaterialAnswer::kNotObject);
    EXPECT_EQ(record.task_id, "untouched");
    // The handler speaks about the answer as a whole, not the reading.
    EXPECT_TRUE(Warnings().empty());
  }

  host_.ClearLogs();
  AdvertisementDataInfo record;
  // No data at all also counts as not JSON.
  EXPECT_EQ(ParseAdvertisementResponse(nullptr, &record),
            MaterialAnswer::kNotJson);
  const JsonValue not_text = MaterialData(MaterialFixture());
  EXPECT_EQ(ParseAdvertisementResponse(&not_text, &record),
            MaterialAnswer::kNotJson);
}

// An empty object still gives a record: stale fields are reset, both picture fmts fall back to
// "png", and the five parse warnings come in the order of the steps in ReadThroughATree.
TEST_F(AdvertisementRecordTest, EmptyObjectGivesAFreshRecordWithFallbacks) {
  AdvertisementDataInfo record;
  record.task_id = "stale";
  record.delay_time = 4;
  ASSERT_EQ(Parse("{}", &record), MaterialAnswer::kRecord);
  EXPECT_EQ(record.task_id, "");
  EXPECT_EQ(record.delay_time, 0);
  EXPECT_EQ(record.easter_egg_material_fmt, "png");
  EXPECT_EQ(record.easter_egg_pendant_fmt, "png");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "material json parse error",
                            "pendant json parse error",
                            "appbox third app json parse error",
                            "third app json parse error",
                            "adv logo json parse error",
                        }));
}

TEST_F(AdvertisementRecordTest, HugeValuesAreCarriedAndLogLinesStayCapped) {
  // 2 << 20 is 2,097,152 characters; values this long are carried whole while every log line stays
  // within 1024 characters.
  const std::string big(2 << 20, 'x');
  MaterialFixture fixture;
  fixture.easter_egg_toast = big;
  fixture.open_app_url = big;
  AdvertisementDataInfo record;
  ASSERT_EQ(Parse(Text(MaterialData(fixture)), &record),
            MaterialAnswer::kRecord);
  EXPECT_EQ(record.easter_egg_toast, big);
  EXPECT_EQ(record.open_app_url, big);
  EXPECT_EQ(ToMap(record).GetString("open_app_url").size(), big.size());
  for (const auto& line : host_.Logs()) EXPECT_LE(line.text.size(), 1024u);
}

// The answer read the long way: a tree first, then each step on it.
MaterialAnswer ReadThroughATree(const std::string& text,
                                AdvertisementDataInfo* record) {
  // Parsing fails with kNotJson before the object check, as in ParseAdvertisementResponse.
  JsonValue json;
  if (json.ParseFromJson(text) != 0) return MaterialAnswer::kNotJson;
  if (!json.IsObject()) return MaterialAnswer::kNotObject;
  // The steps fill a fresh local record that is copied out only on success, so a failure leaves
  // the caller's record untouched and a success replaces every stale field.
  AdvertisementDataInfo parsed;
  ParseAdvertisementDataInfo(json, &parsed);
  // The picture steps run after the answer reader because they read the description fields it
  // fills.
  ParseMaterialDataInfo(&parsed);
  ParsePendantDataInfo(&parsed);
  ParseAppboxThirdAppDataInfo(json, &parsed);
  ParseThirdAppDataInfo(json, &parsed);
  ParseAdvLogoDataInfo(json, &parsed);
  *record = parsed;
  return MaterialAnswer::kRecord;
}

TEST_F(AdvertisementRecordTest, TheAnswerReadsAsTheStepsReadItsTree) {
  const std::string full = Text(MaterialData(MaterialFixture()));
  // The full text without its outer braces, so extra pairs can be spliced in before or after the
  // fixture's members.
  const std::string body = full.substr(1, full.size() - 2);
  // Nested keys, escaped key names, a NUL in a key, trailing space versus trailing junk, a
  // trailing comma, and 255 or 256 levels of nesting: whichever way each reads, Parse must agree
  // with the tree.
  std::vector<std::string> texts = {
      full,
      "{}",
      "{\"x\":{\"task_id\":\"in\",\"start_time\":5},\"task_id\":\"out\"}",
      "[{\"task_id\":\"t\"}]",
      "{\"task\\u005fid\":\"escaped\"}",
      "{\"task_id\\u0000\":\"cut\"}",
      "{\"task_id\":\"t\"} ",
      "{\"task_id\":\"t\"} x",
      "{\"task_id\":\"t\",}",
      "{\"x\":" + std::string(255, '[') + std::string(255, ']') + "}",
      "{\"x\":" + std::string(256, '[') + std::string(256, ']') + "}",
  };
  // Every key of the answer given twice, the other value of another kind or
  // the same: of duplicate keys, the last counts.
  const std::vector<std::string> values = {
      "\"x\"", "5", "-5", "2.5", "-1e300", "18446744073709551615", "true",
      "null", "{\"task_id\":\"in\"}", "[1]", "\"e30=\""};
  const JsonValue fixture = MaterialData(MaterialFixture());
  for (const std::string& key : fixture.GetMemberNames()) {
    for (const std::string& value : values) {
      const std::string pair = "\"" + key + "\":" + value;
      // Placed after the body the added value wins; placed before it, the fixture's own value
      // does.
      texts.push_back("{" + body + "," + pair + "}");
      texts.push_back("{" + pair + "," + body + "}");
    }
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    host_.ClearLogs();
    AdvertisementDataInfo expected;
    const MaterialAnswer expected_answer = ReadThroughATree(text, &expected);
    // The logs of the reference read are kept before clearing, so the two runs can be compared
    // line by line.
    const auto expected_logs = host_.Logs();
    host_.ClearLogs();
    AdvertisementDataInfo record;
    EXPECT_EQ(Parse(text, &record), expected_answer);
    EXPECT_EQ(ToMap(record), ToMap(expected));
    const auto logs = host_.Logs();
    // Parse must log the same lines, with level, function, file and text, in the same order as the
    // steps run on their own.
    ASSERT_EQ(logs.size(), expected_logs.size());
    for (size_t i = 0; i < logs.size(); ++i) {
      EXPECT_EQ(logs[i].level, expected_logs[i].level);
      EXPECT_EQ(logs[i].function, expected_logs[i].function);
      EXPECT_EQ(logs[i].file, expected_logs[i].file);
      EXPECT_EQ(logs[i].text, expected_logs[i].text);
    }
  }
}

}  // namespace
}  // namespace advertisements
