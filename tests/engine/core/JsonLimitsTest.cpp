// The guards every reader of outside JSON goes through: the nesting limit, the place of an error,
// excerpts of bad values and integer reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/JsonLimits.h"

namespace {

using Json = nlohmann::json;

TEST(JsonLimits, NestingIsCountedOutsideStringsAndComments) {
  struct Case {
    std::string text;
    bool comments;
    size_t deep;  // npos: within the limit
  };
  // This is the deepest text allowed: exactly kMaxJsonDepth open brackets. One more must be
  // reported at offset limit.size(), the zero-based place of the bracket that goes too far.
  const std::string limit(engine::kMaxJsonDepth, '[');
  // In the last row the prefix has 7 characters and opens two levels, and substr(2) adds the other
  // kMaxJsonDepth - 2. The final brace is then one too many, at offset 7 + limit.size() - 2, which
  // is limit.size() + 5.
  const Case cases[] = {
      {limit + std::string(engine::kMaxJsonDepth, ']'), false, std::string::npos},
      {limit + "[", false, limit.size()},
      {R"({"a": ")" + limit + R"([\"[["})", false, std::string::npos},  // brackets and escapes in a string
      {"// [[[[\n" + limit + "/* [ */", true, std::string::npos},
      {"{\"a\": {" + limit.substr(2) + "{", false, limit.size() + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(engine::FindJsonTooDeep(c.text, engine::kMaxJsonDepth, c.comments), c.deep);
  }
}

TEST(JsonLimits, EveryErrorOfTheLibraryComesBackWithItsPlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"6e666", "line 1, column 1: number overflow parsing '6e666'"},
      {"{\n  \"a\": [1, -1e400]}", "line 2, column 12: number overflow parsing '-1e400'"},
      {"{\"a\": 1,}", "line 1, column 9: syntax error while parsing object key"},
      {"\"\xff\"", "line 1, column 2: syntax error while parsing value - invalid string"},
      {"", "line 1, column 1: syntax error while parsing value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 1 rather than null makes the is_null check prove that a failed parse cleared
    // the result.
    Json out = 1;
    std::string error;
    EXPECT_FALSE(engine::ParseJsonLimited(c.text, out, error, false));
    EXPECT_TRUE(out.is_null());
    // Only the start of the message is compared, so the rest of the library's wording may change.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
  }
  Json out;
  std::string error;
  ASSERT_TRUE(engine::ParseJsonLimited("// a note\n{\"a\": [1e308]}", out, error, true)) << error;
  EXPECT_EQ(out["a"][0], 1e308);
  EXPECT_FALSE(engine::ParseJsonLimited("// a note\n{}", out, error, false));
}

TEST(JsonLimits, ExcerptsAreDumpsWhenShortAndCutWhenLong) {
  EXPECT_EQ(engine::JsonExcerpt(Json::parse(R"({"a":[1,2.5,"x"],"b":null})")),
            R"({"a":[1,2.5,"x"],"b":null})");
  Json deep = Json::array();
  // Nested this deep, a full recursive dump could exhaust the stack, so the excerpt has to stop at
  // its limit of 8 characters.
  for (int i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
  EXPECT_EQ(engine::JsonExcerpt(deep, 8), "[[[[[[[[...");
  const std::string excerpt = engine::JsonExcerpt(Json(std::string(1000, 'x')));
  EXPECT_EQ(excerpt, "\"" + std::string(59, 'x') + "...");
  // Never inside a character: "é" is two bytes.
  EXPECT_EQ(engine::ShortText("aé", 2), "a...");
}

TEST(JsonLimits, IntegersAreWholeNumbersInRange) {
  struct Case {
    const char* json;
    bool ok;
    int value;
  };
  // Both ends of the range from -10 to 100 belong to it. 4294967296 cut to 32 bits would be 0 and
  // 18446744073709551615 would be -1, both inside the range, so the check has to come before any
  // narrowing.
  const Case cases[] = {
      {"7", true, 7},      {"-1", true, -1},         {"64.0", true, 64}, {"4.5", false, 0},
      {"1e300", false, 0}, {"4294967296", false, 0}, {"-11", false, 0},  {"18446744073709551615", false, 0},
      {"\"7\"", false, 0}, {"true", false, 0},       {"100", true, 100}, {"101", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    int value = 0;
    EXPECT_EQ(engine::JsonInt(Json::parse(c.json), -10, 100, value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
