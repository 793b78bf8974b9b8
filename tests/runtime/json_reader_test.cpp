// SPDX-License-Identifier: MIT
#include "runtime/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dalmoret {
namespace {

TEST(JsonReader, ReadsEveryKindKeepingTheOrderOfMembers) {
  const Result<JsonValue> read = readJson(
      R"( {"b": [1, -0.5e1, 0.1], "a": {"t": true, "f": false, "n": null},
           "s": "\u00e1\ud83d\ude00\n\"/", "z": 0} )");
  ASSERT_TRUE(read.ok()) << read.refusal();
  const JsonValue& value = read.value();
  // An ASSERT, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(value.members.size(), 4U);
  EXPECT_EQ(value.members[0].name, "b");
  EXPECT_EQ(value.members[1].name, "a");
  const JsonValue& list = *value.member("b");
  ASSERT_EQ(list.items.size(), 3U);
  EXPECT_EQ(list.items[1].number, -5);
  EXPECT_EQ(list.items[2].number, 0.1);  // the double nearest 0.1, not a single's
  EXPECT_TRUE(value.member("a")->member("t")->boolean);
  EXPECT_EQ(value.member("a")->member("n")->kind, JsonKind::null);
  EXPECT_EQ(value.member("s")->text, "\xC3\xA1\xF0\x9F\x98\x80\n\"/");
  EXPECT_EQ(value.member("missing"), nullptr);
}

TEST(JsonReader, RefusesWhatIsNotStrictJson) {
  const char* const refused[] = {
      "",           "{",
      "{\"a\":1,}", "[1,]",
      "01",         "1.",
      ".5",         "+1",
      "NaN",        "1e400",
      "{'a':1}",    "{\"a\" 1}",
      "{a:1}",      "\"\t\"",
      "\"\\x\"",    "\"\\ud800\"",
      "\"\xC3\"",   "\"\xC0\xAF\"",
      "{} {}",      "{\"a\":1,\"a\":2}",
      "tru",        "[1 2]",
      "// no\n{}",
  };
  for (const char* text : refused) {
    const Result<JsonValue> read = readJson(text);
    EXPECT_FALSE(read.ok()) << text;
    // EXPECT_FALSE does not stop the test, so a text wrongly accepted must not be asked for its
    // refusal.
    if (!read.ok()) {
      EXPECT_NE(read.refusal().find("character"), std::string::npos) << text;
    }
  }
}

TEST(JsonReader, NamesWhereTheFaultIsAndLimitsTheNesting) {
  // Characters count from 1: the seventh is the bracket after the trailing comma.
  EXPECT_EQ(readJson("[1, 2,]").refusal(), "JSON: not a value at character 7");
  // The limit itself is still allowed.
  EXPECT_TRUE(readJson(std::string(kJsonDepthLimit, '[') + std::string(kJsonDepthLimit, ']')).ok());
  // Never closed, so the depth must be refused before the end of the text is noticed.
  const std::string deep(100000, '[');
  EXPECT_NE(readJson(deep).refusal().find("nested too deeply"), std::string::npos);
}

}  // namespace
}  // namespace dalmoret
