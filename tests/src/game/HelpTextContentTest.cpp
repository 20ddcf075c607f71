// The shipped key list, laid out in windows from phone-small to full HD: its letters stay big enough
// to read and the list stays on screen; on a phone it is not shown.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/AssetStore.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWorld.h"
#include "support/SceneTestContext.h"
#include "support/ShippedContent.h"

namespace {

TEST(HelpTextContent, KeysStayReadableAndOnScreenInSmallWindows) {
  test::ShippedContent shipped;
  engine::FileAssetStore& store = shipped.store;
  engine::Template* help = store.Load<engine::Template>("templates/HelpText.json");
  ASSERT_NE(help, nullptr);
  engine::SceneObject* root = engine::Instantiate(*help);
  auto* canvas = root->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  engine::SceneObject* keysObject = root->FindChild("Keys");
  ASSERT_NE(keysObject, nullptr);
  auto* keys = keysObject->GetComponent<engine::Text>();
  ASSERT_NE(keys, nullptr);
  auto* rect = keys->Owner().GetComponent<engine::RectTransform>();

  struct Window {
    int width, height;
  };
  for (const Window w : {Window{640, 360}, Window{800, 450}, Window{1280, 720}, Window{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << w.width << " x " << w.height);
    engine::Application::SetScreenSize(w.width, w.height);
    engine::UiWorld::Get().Refresh();
    // Below about 12 pixels the key names blur into each other.
    EXPECT_GE(keys->fontSize * canvas->ScaleFactor(), 11.9f) << "pixels per letter height";
    engine::Vector2 corners[4];
    rect->ScreenCorners(corners);
    EXPECT_GE(corners[0].x, 0);
    EXPECT_LE(corners[2].x, w.width) << "the key list runs off the right edge";
    EXPECT_GE(corners[0].y, 0);
    EXPECT_LE(corners[2].y, w.height);
  }
  engine::Application::SetScreenSize(0, 0);
}

// A phone has no keys, and its touch panel's buttons sit where the list is: the list shows on a
// desktop only, while the time-scale label the game controller drives stays in both.
TEST(HelpTextContent, KeyListShowsOnADesktopOnly) {
  test::ShippedContent shipped;
  engine::Template* help = shipped.store.Load<engine::Template>("templates/HelpText.json");
  ASSERT_NE(help, nullptr);
  for (const bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    engine::Application::SetMobilePlatform(phone);
    engine::SceneObject* root = engine::Instantiate(*help);
    shipped.ctx.Step(1);
    ASSERT_NE(root->FindChild("Keys"), nullptr);
    ASSERT_NE(root->FindChild("Time Scale"), nullptr);
    EXPECT_EQ(root->FindChild("Keys")->ActiveInHierarchy(), !phone);
    EXPECT_TRUE(root->FindChild("Time Scale")->ActiveInHierarchy());
  }
  engine::Application::SetMobilePlatform(false);
}

}  // namespace
