// The application keeps the facts of where the game runs (screen size, phone or desktop) and hands
// them down: the UI, the event system and the quality levels never read it themselves.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/QualitySettings.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWorld.h"
#include "tests/engine/input/InputTestSupport.h"

namespace {

class ApplicationFacts : public ::testing::Test {
 protected:
  void TearDown() override {
    engine::Application::SetMobilePlatform(false);
    engine::Application::SetScreenSize(0, 0);
    engine::QualitySettings::UseBuiltIn();
  }
};

TEST_F(ApplicationFacts, TheScreenSizeReachesTheUi) {
  struct Row {
    int width, height;
    float expectedX, expectedY;
  };
  const Row rows[] = {{1024, 768, 1024.0f, 768.0f}, {640, 360, 640.0f, 360.0f}};
  for (const Row& row : rows) {
    engine::Application::SetScreenSize(row.width, row.height);
    const engine::Vector2 size = engine::UiWorld::Get().ScreenSize();
    EXPECT_EQ(size.x, row.expectedX) << row.width << "x" << row.height;
    EXPECT_EQ(size.y, row.expectedY) << row.width << "x" << row.height;
  }
}

TEST_F(ApplicationFacts, APhoneStartsQualityFilesAtTheirMobileLevel) {
  const std::string file =
      R"({"default": "B", "defaultMobile": "A", "levels": [{"name": "A"}, {"name": "B"}]})";
  for (const bool mobile : {true, false, true}) {
    engine::Application::SetMobilePlatform(mobile);
    std::string error;
    ASSERT_TRUE(engine::QualitySettings::LoadFromText(file, error)) << error;
    EXPECT_EQ(engine::QualitySettings::CurrentName(), mobile ? "A" : "B") << "mobile " << mobile;
  }
}

// The mouse over a box in the middle of an 800x600 screen: a desktop's event system sees it there;
// on a phone the mouse is no pointer of its own (it arrives as a finger, when at all).
TEST_F(ApplicationFacts, OnAPhoneTheEventSystemLeavesTheMouseAlone) {
  for (const bool mobile : {false, true}) {
    engine::Application::SetMobilePlatform(mobile);
    engine::Application::SetScreenSize(800, 600);
    test::InputRig rig;
    engine::SceneObject* root = rig.runtime.ActiveScene().CreateObject("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->referenceResolution = {800.0f, 600.0f};
    engine::SceneObject* box = rig.runtime.ActiveScene().CreateObject("Box", root);
    box->AddComponent<engine::RectTransform>()->SetAnchored({0, 0}, {0.5f, 0.5f}, {400, 300}, {200, 200});
    box->AddComponent<engine::Image>();
    engine::EventSystem* events =
        rig.runtime.ActiveScene().CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    rig.Frame();
    rig.Send(test::MouseMotionEvent(400, 300, 1, 1));
    rig.Frame();
    EXPECT_EQ(events->Hovered(engine::PointerEventData::kMouse), mobile ? nullptr : box)
        << "mobile " << mobile;
  }
}

}  // namespace
