// Turning the player camera by hand on a phone: a finger dragged on empty screen turns it, a finger
// that lands on a button does not, the hand-set pitch keeps within the preset's limits, and the
// hand-set view holds while the car is parked and for five seconds of driving.
#include <gtest/gtest.h>

#include <string>

#include "CameraRigFixture.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "player/CarControllerInput.h"

namespace {

using Zavrin::CameraController;

class CameraTouchTest : public test::CameraRigFixture {
 protected:
  CameraTouchTest() {
    engine::Application::SetMobilePlatform(true);
    engine::Application::SetScreenSize(800, 600);
    ctx.runtime.AddSystem(&input);
    input.SetScreenSize(800, 600);
    // One on-screen button in the bottom-left corner, 25..175 px on both axes.
    engine::SceneObject* canvasObject = ctx.Create("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>()->referenceResolution = {800, 600};
    ctx.Add<engine::EventSystem>("EventSystem");
    engine::SceneObject* button = ctx.Create("Button", canvasObject);
    button->AddComponent<engine::RectTransform>()->SetAnchored({0, 0}, {0.5f, 0.5f}, {100, 100}, {150, 150});
    button->AddComponent<engine::Image>();
  }
  ~CameraTouchTest() override {
    ctx.runtime.RemoveSystem(&input);
    engine::Application::SetMobilePlatform(false);
    engine::Application::SetScreenSize(0, 0);
  }

  // A parked car, the rig with a chase preset that turns with the car, and the input bound to both.
  CameraController* Bind() {
    heldCar = BuildCar();
    AddSceneCamera();
    Zavrin::CameraPreset preset = Chase("chase");
    preset.EnableRotation = true;
    CameraController* rig = BuildRig({preset});
    userInput = ctx.Add<Zavrin::CarControllerInput>("input");
    rig->UserControl = userInput;
    EXPECT_TRUE(userInput->Initialize(heldCar));
    EXPECT_TRUE(rig->Initialize(heldCar));
    return rig;
  }
  void ScriptFrames(int n) {
    for (int i = 0; i < n; ++i) ctx.runtime.Frame(input.FrameTime(0.02));
  }

  engine::InputSystem input;
  test::HeldCar* heldCar = nullptr;
  Zavrin::CarControllerInput* userInput = nullptr;
};

TEST_F(CameraTouchTest, DragOnEmptyScreenTurnsTheCameraAndButtonsDoNot) {
  struct Row {
    const char* name;
    std::string script;
    float yaw;  // the hand-set yaw once every finger is up
  };
  const Row rows[] = {
      {"a finger dragged 10 px a frame on empty screen, three frames",
       R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [400, 300]}]}
{"frame": 2, "touches": [{"id": 0, "pos": [410, 300]}]}
{"frame": 3, "touches": [{"id": 0, "pos": [420, 300]}]}
{"frame": 4, "touches": [{"id": 0, "pos": [430, 300]}]}
{"frame": 5, "touches": [{"id": 0, "up": true}]}
{"frame": 80, "end": true})",
       30},
      {"the same drag starting on the button",
       R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [100, 100]}]}
{"frame": 2, "touches": [{"id": 0, "pos": [110, 100]}]}
{"frame": 3, "touches": [{"id": 0, "pos": [120, 100]}]}
{"frame": 4, "touches": [{"id": 0, "pos": [130, 100]}]}
{"frame": 5, "touches": [{"id": 0, "up": true}]}
{"frame": 80, "end": true})",
       0},
      {"a finger held on the button, a second one dragged beside it",
       R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [100, 100]}]}
{"frame": 3, "touches": [{"id": 1, "pos": [400, 300]}]}
{"frame": 4, "touches": [{"id": 1, "pos": [410, 300]}]}
{"frame": 5, "touches": [{"id": 1, "pos": [420, 300]}]}
{"frame": 6, "touches": [{"id": 0, "up": true}, {"id": 1, "up": true}]}
{"frame": 80, "end": true})",
       20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CameraController* rig = Bind();
    ASSERT_TRUE(input.PlayScriptText(r.script));
    ScriptFrames(80);
    EXPECT_NEAR(rig->TargetHorizontalRotation, r.yaw, 1e-3f);
    // Parked, the hand-set view stays where it was left.
    EXPECT_NEAR(engine::Quaternion::Angle(yaw->LocalRotation(), engine::Quaternion::Euler(0, r.yaw, 0)), 0,
                0.5f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
    ctx.runtime.DestroyImmediate(&userInput->Owner());
    ctx.runtime.DestroyImmediate(&heldCar->Owner());
  }
}

TEST_F(CameraTouchTest, HandSetPitchStaysWithinThePresetLimits) {
  struct Row {
    int dy;       // pixels per frame, three frames
    float pitch;  // the preset allows -15 ... 40
  };
  const Row rows[] = {{4, -12}, {-4, 12}, {50, -15}, {-50, 40}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dy);
    CameraController* rig = Bind();
    std::string script = R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [400, 300]}]})";
    for (int f = 2; f <= 4; ++f)
      script += "\n{\"frame\": " + std::to_string(f) + ", \"touches\": [{\"id\": 0, \"pos\": [400, " +
                std::to_string(300 + (f - 1) * r.dy) + "]}]}";
    script += "\n{\"frame\": 5, \"touches\": [{\"id\": 0, \"up\": true}]}\n{\"frame\": 80, \"end\": true}";
    ASSERT_TRUE(input.PlayScriptText(script));
    ScriptFrames(80);
    EXPECT_NEAR(rig->TargetVerticalRotation, r.pitch, 1e-3f);
    EXPECT_NEAR(engine::Quaternion::Angle(pitch->LocalRotation(), engine::Quaternion::Euler(r.pitch, 0, 0)),
                0, 0.5f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
    ctx.runtime.DestroyImmediate(&userInput->Owner());
    ctx.runtime.DestroyImmediate(&heldCar->Owner());
  }
}

TEST_F(CameraTouchTest, HandSetViewHoldsForFiveSecondsOfDriving) {
  CameraController* rig = Bind();
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [400, 300]}]}
{"frame": 2, "touches": [{"id": 0, "pos": [440, 300]}]}
{"frame": 3, "touches": [{"id": 0, "up": true}]}
{"frame": 10, "end": true})"));
  ScriptFrames(10);
  ASSERT_NEAR(rig->TargetHorizontalRotation, 40, 1e-3f);
  ScriptFrames(500);  // ten seconds parked
  EXPECT_NEAR(rig->TargetHorizontalRotation, 40, 1e-3f);

  heldCar->velocity = {0, 0, 5};  // straight ahead: the automatic yaw is 0
  ScriptFrames(240);              // 4.8 s of driving
  EXPECT_NEAR(rig->TargetHorizontalRotation, 40, 1e-3f);
  ScriptFrames(20);  // past 5 s
  EXPECT_NEAR(rig->TargetHorizontalRotation, 0, 0.2f);
}

}  // namespace
