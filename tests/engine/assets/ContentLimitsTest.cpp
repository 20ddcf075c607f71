// Content files past what any real content holds: nesting a hundred thousand deep, numbers too large
// for a double, values too long to quote. Each is named in the log with the file and the place, the
// file loads nothing (or the rest of it), and nothing crashes.
#include <gtest/gtest.h>

#include <string>

#include "ContentTestSupport.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace {

using namespace contenttest;

class ContentLimits : public ::testing::Test {
 protected:
  ContentLimits() : store(folder.Root()), scope(store) { RegisterTestTypes(); }

  engine::LogCapture log;
  TempAssets folder;
  engine::FileAssetStore store;
  engine::ScopedAssetStore scope;
  engine::Runtime runtime;
};

// Objects each the only child of the one before: "0", "0/1", "0/1/2", ...
std::string NestedChildren(int levels) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) {
    if (i) text += R"(, "children": [)";
    text += R"({"name": ")" + std::to_string(i) + '"';
  }
  for (int i = 0; i < levels; ++i) text += i + 1 < levels ? "}]" : "}";
  return text + "]}";
}

TEST_F(ContentLimits, FilesNestedPastTheLimitAreRefusedWithThePlace) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  const std::string deepValue = std::string(100000, '[') + std::string(100000, ']');
  const Case cases[] = {
      // The builder counted its work recursively: 100,000 levels of children overflowed the stack.
      {"children 100,000 deep", NestedChildren(100000),
       "scenes/x.json: malformed JSON at line 1, column 1768: nested deeper than 128 levels"},
      // The message quoted the value in full: the library's printer overflowed the stack.
      {"a list 100,000 deep where an object belongs", R"({"objects": [)" + deepValue + "]}",
       "scenes/x.json: malformed JSON at line 1, column 140: nested deeper than 128 levels"},
      {"a field value 100,000 deep",
       R"({"objects": [{"name": "A", "components": [{"type": "ContentEverything", "fields": {"v3": )" +
           deepValue + "}}]}]}",
       "nested deeper than 128 levels"},
      // The library reports this one as out of range, not as a parse error.
      {"a number too large for a double", R"({"objects": [{"name": "A", "position": [1, 6e666, 0]}]})",
       "scenes/x.json: malformed JSON at line 1, column 44: number overflow parsing '6e666'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_FALSE(engine::SceneBuilder::LoadText(runtime.ActiveScene(), "scenes/x.json", c.text, &store));
    ASSERT_EQ(log.ErrorCount(), 1);
    EXPECT_NE(log.Records()[0].message.find(c.expected), std::string::npos) << log.Records()[0].message;
    EXPECT_EQ(runtime.ActiveScene().RootCount(), 0u);
  }
}

TEST_F(ContentLimits, HierarchiesSixtyLevelsDeepStillLoad) {
  ASSERT_TRUE(
      engine::SceneBuilder::LoadText(runtime.ActiveScene(), "scenes/x.json", NestedChildren(60), &store));
  EXPECT_EQ(log.ErrorCount(), 0);
  std::string path = "0";
  for (int i = 1; i < 60; ++i) path += "/" + std::to_string(i);
  EXPECT_NE(runtime.ActiveScene().Find(path), nullptr);
}

// A 10,000-number list where an object belongs was quoted whole in the message.
TEST_F(ContentLimits, LongBadValuesAreQuotedAsAShortExcerpt) {
  std::string list = "[";
  for (int i = 0; i < 10000; ++i) list += (i ? "," : "") + std::to_string(i);
  list += "]";
  const std::string text = R"({"objects": [)" + list + R"(, {"name": "Good"}]})";
  ASSERT_TRUE(engine::SceneBuilder::LoadText(runtime.ActiveScene(), "scenes/x.json", text, &store));
  ASSERT_EQ(log.ErrorCount(), 1);
  const std::string& message = log.Records()[0].message;
  EXPECT_NE(message.find("expected an object entry {\"name\": ...}, found [0,1,2,3,4,5,6,7,8,9,10,"),
            std::string::npos)
      << message.substr(0, 200);
  EXPECT_NE(message.find("..."), std::string::npos);
  EXPECT_LT(message.size(), 200u);
  EXPECT_NE(runtime.ActiveScene().Find("Good"), nullptr);  // the rest of the file loads
}

TEST_F(ContentLimits, DataAssetsAndTemplatesNestedTooDeepAreNotLoaded) {
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  folder.Write("curves/Deep.json", R"({"type": "CurveAsset", "fields": {"curve": )" + deep + "}}");
  folder.Write("templates/Deep.json", R"({"root": {"name": "T", "children": [)" + deep + "]}}");
  EXPECT_EQ(store.Load<engine::CurveAsset>("curves/Deep.json"), nullptr);
  EXPECT_TRUE(log.Contains("curves/Deep.json"));
  EXPECT_TRUE(log.Contains("nested deeper than 128 levels"));
  log.Clear();
  EXPECT_EQ(store.Load<engine::Template>("templates/Deep.json"), nullptr);
  EXPECT_TRUE(log.Contains("templates/Deep.json"));
  EXPECT_TRUE(log.Contains("nested deeper than 128 levels"));
}

}  // namespace
