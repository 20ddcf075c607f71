// The car's effects and lamps as the player sees them: the real game under a virtual display, driven
// by an input script, checked in its screenshots. Skid marks stay on the race track's asphalt after a
// hand-brake slide; driving on sand throws sand up; in the town at dusk the brake lamps light while
// braking and the left indicator blinks at its rate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/GameRunner.h"

namespace {

namespace fs = std::filesystem;
using test::Image;

// Pixels of a rectangle (fractions of the picture) that `is` picks, and their share of it.
template <typename Pick>
int Count(const Image& shot, float x0, float y0, float x1, float y1, Pick is) {
  int n = 0;
  for (int y = static_cast<int>(y0 * shot.height); y < static_cast<int>(y1 * shot.height); ++y)
    for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width); ++x)
      n += is(&shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3]) ? 1 : 0;
  return n;
}
float Share(const Image& shot, float x0, float y0, float x1, float y1, int n) {
  const float area = (x1 - x0) * static_cast<float>(shot.width) * (y1 - y0) * static_cast<float>(shot.height);
  return area > 0 ? static_cast<float>(n) / area : 0.0f;
}

// Darker than a quarter: a tyre's mark on the asphalt, which is about a third in daylight.
bool Dark(const uint8_t* p) { return p[0] + p[1] + p[2] < 3 * 64; }
// A lit rear lamp burns out to full red; an unlit one, lit only by the sun, stays well below.
bool Glowing(const uint8_t* p) { return p[0] > 235 && p[1] < 200; }
bool Amber(const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 120; }

std::array<float, 3> Mean(const Image& shot, float x0, float y0, float x1, float y1) {
  return shot.Mean(static_cast<int>(x0 * shot.width), static_cast<int>(y0 * shot.height),
                   static_cast<int>(x1 * shot.width), static_cast<int>(y1 * shot.height));
}

class EffectsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-effects-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // Frames of 0.02 s in `scene` at 640 x 360, a screenshot every `every`.
  test::GameRun Drive(const std::string& scene, const std::string& script, int frames, int every,
                      const std::string& quality) {
    const std::string scriptPath = (dir_ / "script.jsonl").string();
    std::ofstream(scriptPath) << script;
    return test::RunGame("--scene " + scene + " --width 640 --height 360 --quality " + quality +
                             " --frames " + std::to_string(frames) + " --script '" + scriptPath +
                             "' --screenshot '" + (dir_ / "shot.png").string() + "' --screenshot-every " +
                             std::to_string(every),
                         true, "ZAVRIN_DATA_DIR='" + (dir_ / "data").string() + "'");
  }
  Image Shot(int frame) {
    Image image;
    EXPECT_TRUE(test::LoadPng((dir_ / ("shot-" + std::to_string(frame) + ".png")).string(), image));
    return image;
  }

  fs::path dir_;
};

TEST_F(EffectsE2e, AHandBrakeSlideLeavesDarkMarksOnTheRoad) {
  // Two seconds of throttle, then the hand brake with the wheel turned right for most of a second,
  // then everything let go while the car slides to a stop.
  const test::GameRun run = Drive("scenes/RaceTrack.json",
                                  "{\"frame\": 1, \"dt\": 0.02}\n"
                                  "{\"frame\": 20, \"keyDown\": [\"UpArrow\"]}\n"
                                  "{\"frame\": 130, \"keyDown\": [\"UpArrow\", \"Space\", \"RightArrow\"]}\n"
                                  "{\"frame\": 175, \"keyUp\": [\"UpArrow\", \"RightArrow\"]}\n"
                                  "{\"frame\": 260, \"end\": true}\n",
                                  260, 10, "Low");  // no shadows: nothing else darkens the road
  ASSERT_EQ(run.status, 0) << run.output;
  // The road between the camera and the car, below its tyres: clean while driving straight, marked
  // after the slide.
  const Image before = Shot(120), after = Shot(250);
  ASSERT_GT(before.width, 0);
  const auto dark = [](const Image& shot) {
    return Share(shot, 0.25f, 0.88f, 0.75f, 1.0f, Count(shot, 0.25f, 0.88f, 0.75f, 1.0f, Dark));
  };
  EXPECT_LT(dark(before), 0.005f) << "marks before any slide";
  EXPECT_GT(dark(after), 0.04f) << "no marks where the wheels slid";
}

TEST_F(EffectsE2e, BrakeLampsLightWhileBrakingAndTheIndicatorBlinks) {
  // In the town at dusk, where the lamps matter and no other car comes by (the pursuers wait at their
  // posts across the town until they see the player): rolling off, then the brake for 0.2 s, then
  // the left indicator (Q) at frame 130.
  const test::GameRun run = Drive("scenes/PursuitTown.json",
                                  "{\"frame\": 1, \"dt\": 0.02}\n"
                                  "{\"frame\": 20, \"keyDown\": [\"UpArrow\"]}\n"
                                  "{\"frame\": 80, \"keyUp\": [\"UpArrow\"]}\n"
                                  "{\"frame\": 90, \"keyDown\": [\"DownArrow\"]}\n"
                                  "{\"frame\": 100, \"keyUp\": [\"DownArrow\"]}\n"
                                  "{\"frame\": 130, \"keyDown\": [\"Q\"]}\n"
                                  "{\"frame\": 132, \"keyUp\": [\"Q\"]}\n"
                                  "{\"frame\": 230, \"end\": true}\n",
                                  230, 5, "High");
  ASSERT_EQ(run.status, 0) << run.output;
  // The back of the car in the chase view, and the road behind it that the brake lamps light.
  const auto glowing = [](const Image& shot) { return Count(shot, 0.3f, 0.55f, 0.7f, 0.85f, Glowing); };
  const auto redPool = [](const Image& shot) {
    const auto road = Mean(shot, 0.35f, 0.84f, 0.65f, 0.95f);
    return road[0] - road[1];
  };
  const Image coasting = Shot(85), braking = Shot(95), stopping = Shot(100), after = Shot(160);
  EXPECT_LT(glowing(coasting), 20) << "lit before the brake";
  EXPECT_GT(glowing(braking), 150) << "dark while braking";
  EXPECT_LT(glowing(after), 20) << "still lit long after the pedal came up";
  // The dusk sky warms the road a little (about 0.03) before the lamps light it.
  EXPECT_LT(redPool(coasting), 0.04f);
  EXPECT_GT(redPool(stopping) - redPool(coasting), 0.1f) << "the lamps' light does not reach the road";

  // Lit for half a second, dark for half a second, from frame 130: the left indicator's amber on the
  // left of the car, never on the right. Shots on the switching frames are left out.
  const auto left = [](const Image& shot) { return Count(shot, 0.3f, 0.55f, 0.5f, 0.85f, Amber); };
  const auto right = [](const Image& shot) { return Count(shot, 0.5f, 0.55f, 0.7f, 0.85f, Amber); };
  for (int frame : {135, 140, 145, 150, 185, 190, 195, 200}) {
    const Image shot = Shot(frame);
    EXPECT_GT(left(shot), 40) << "frame " << frame << ": the indicator is dark";
    EXPECT_LT(right(shot), 5) << "frame " << frame << ": the right indicator is lit";
  }
  for (int frame : {160, 165, 170, 175, 210, 215, 220, 225})
    EXPECT_LT(left(Shot(frame)), 5) << "frame " << frame << ": the indicator is lit";
}

// A small ground painted sand, with the race track's surface settings: 12 m of asphalt run-up, then
// sand. Sand throws its spray from the wheels (more the faster they go) unless `spray` is off, which
// changes nothing else: the car drives exactly the same. The player's car stands at the start of the
// run-up facing +z, and the player's set-up brings the camera.
std::string SandScene(bool spray) {
  const std::string particles = spray ? R"(, "IdleParticles": "templates/effects/SandSpray.json",
         "SlipParticles": "templates/effects/SandSpray.json")"
                                      : "";
  const std::string ground = R"(
     "components": [
       {"type": "BoxCollider"},
       {"type": "MeshFilter", "fields": {"sharedMesh": "meshes/Cube.gltf"}},
       {"type": "MeshRenderer", "fields": {"materials": ["materials/Sand.json"]}},)";
  return R"({
  "format": 1,
  "objects": [
    {"name": "Sun", "position": [0, 80, 0], "rotation": [50, 300, 0],
     "components": [{"type": "Light", "fields": {"type": "Directional", "color": "#fff2dc", "intensity": 1.3}}]},
    {"name": "Ground Detection", "components": [{"type": "GroundDetection", "fields": {
      "DefaultGroundType": "Asphalt",
      "Configs": [
        {"Caption": "asphalt", "GroundType": "Asphalt", "WheelStiffness": 1.0, "RollingResistance": 0.013},
        {"Caption": "sand", "GroundType": "Sand", "WheelStiffness": 0.45, "RollingResistance": 0.2,
         "SpeedDependent": true)" +
         particles + R"(}]}}]},
    {"name": "Run-up", "layer": "Terrain", "position": [0, -0.5, -4], "scale": [80, 1, 32],)" +
         ground + R"(
       {"type": "ObjectGroundEntity", "fields": {"GroundType": "Asphalt"}}]},
    {"name": "Sand", "layer": "Terrain", "position": [0, -0.5, 212], "scale": [80, 1, 400],)" +
         ground + R"(
       {"type": "ObjectGroundEntity", "fields": {"GroundType": "Sand"}}]},
    {"name": "Start", "tag": "Respawn", "position": [0, 0.05, 0]},
    {"template": "templates/cars/Hatchback.json", "id": "player", "name": "Player Car", "position": [0, 0.05, 0]},
    {"name": "Game Controller", "components": [{"type": "GameController"}]}
  ]
})";
}

TEST_F(EffectsE2e, DrivingOnSandThrowsSandUpFromTheWheels) {
  // Full throttle from a standstill; onto the sand after 3 s at about 30 km/h. The same drive twice,
  // without and with the sand's spray: the only difference on screen is what the wheels throw up.
  const std::string script =
      "{\"frame\": 1, \"dt\": 0.02}\n{\"frame\": 10, \"keyDown\": [\"UpArrow\"]}\n{\"frame\": 230, \"end\": "
      "true}\n";
  std::vector<Image> shots;
  for (const bool spray : {false, true}) {
    const std::string scene = (dir_ / (spray ? "spray.json" : "still.json")).string();
    std::ofstream(scene) << SandScene(spray);
    const test::GameRun run = Drive(scene, script, 230, 110, "High");
    ASSERT_EQ(run.status, 0) << run.output;
    shots.push_back(Shot(110));  // still on the asphalt
    shots.push_back(Shot(220));  // a second and a half on the sand
    ASSERT_GT(shots.back().width, 0);
  }
  ASSERT_EQ(shots[0].rgb.size(), shots[3].rgb.size());
  // The car and the ground round its wheels in the chase view, left of the dashboard. Spray lies over
  // the dark tyres, the blue body and the car's shadow: pixels that turn clearly warmer (red over
  // blue) than in the drive without it: about 540 of them on this machine.
  const auto sprayed = [](const Image& still, const Image& spray) {
    int n = 0;
    for (int y = still.height / 2; y < still.height; ++y)
      for (int x = still.width / 4; x < still.width * 3 / 4; ++x) {
        const uint8_t* a = &still.rgb[(static_cast<size_t>(y) * still.width + x) * 3];
        const uint8_t* b = &spray.rgb[(static_cast<size_t>(y) * spray.width + x) * 3];
        if (b[0] - b[2] > a[0] - a[2] + 20 && b[0] + b[1] + b[2] > a[0] + a[1] + a[2]) ++n;
      }
    return n;
  };
  EXPECT_EQ(sprayed(shots[0], shots[2]), 0) << "spray on the asphalt";
  EXPECT_GT(sprayed(shots[1], shots[3]), 250) << "no sand thrown up from the wheels";
}

}  // namespace
