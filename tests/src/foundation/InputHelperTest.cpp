// The small input facade of the menus and touch controls: the nearest touch, Escape, gamepad names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/PlayerRig.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "foundation/InputHelper.h"

namespace {

using Zavrin::InputHelper;

// Each test sets up input through Script or Key, runs Frame so that it takes effect, and then asks
// InputHelper what it sees. The platform flag decides which source counts for the nearest
// position: the mouse on a desktop, the touches on a phone.
class InputHelperTest : public test::PlayerRig {};

TEST_F(InputHelperTest, NearestTouchOnAPhoneAndTheMouseOnADesktop) {
  Script(
      R"({"frame": 1, "mouse": [50, 60], "touches": [{"id": 0, "pos": [100, 100]}, {"id": 1, "pos": [300, 100]}]}
{"frame": 2, "touches": [{"id": 0, "up": true}, {"id": 1, "up": true}]}
{"frame": 4, "end": true})");
  Frame();
  struct Row {
    bool mobile;
    engine::Vector2 from, expected;
  };
  // Distances are measured from `from`. From (120, 90) the first finger is about 22 away and the
  // second about 180; from (200, 100) both are exactly 100 away, which makes the tie.
  const std::vector<Row> rows = {
      {false, {300, 100}, {50, 60}},   // desktop: wherever the mouse is
      {true, {120, 90}, {100, 100}},   // nearer the first finger
      {true, {290, 300}, {300, 100}},  // nearer the second
      {true, {200, 100}, {100, 100}},  // a tie: the lower index
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from.x << ", " << row.from.y);
    engine::Application::SetMobilePlatform(row.mobile);
    EXPECT_EQ(InputHelper::GetNearestTouchPosition(row.from), row.expected);
  }
  // The script lifts both fingers in frame 2, so the empty touch list is asserted only after frame
  // 3.
  Frame();  // lifted
  Frame();  // gone
  ASSERT_EQ(engine::Input::TouchCount(), 0);
  engine::Application::SetMobilePlatform(true);
  EXPECT_EQ(InputHelper::GetNearestTouchPosition({10, 10}), (engine::Vector2{0, 0}));
}

TEST_F(InputHelperTest, EscapeCountsOnTheFrameItGoesDown) {
  Key(SDL_SCANCODE_ESCAPE, true);
  Frame();
  EXPECT_TRUE(InputHelper::EscapeWasPresed());
  Frame();
  EXPECT_FALSE(InputHelper::EscapeWasPresed()) << "held is not pressed again";
}

TEST_F(InputHelperTest, ReportsNoSplitScreenAndNoGamepadNames) {
  Script(R"({"frame": 1, "gamepads": ["Pad"]})");
  Frame();
  // The old entry shows that the call empties the list it is given.
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(InputHelper::GetGamepadNames(names), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(InputHelper::InputSupportSplitScreen());
}

}  // namespace
