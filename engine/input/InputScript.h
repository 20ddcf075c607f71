#pragma once
// An input script: what the devices do, frame by frame, as JSON lines (see docs/input.md). Written by
// the recorder or by hand, e.g.
//   {"frame": 1, "dt": 0.02}
//   {"frame": 10, "keyDown": ["UpArrow"]}
//   {"frame": 40, "keyUp": ["UpArrow"], "touches": [{"id": 0, "pos": [200, 300]}]}
// Each line gives the changes at its frame; everything else stays as it was (mouseDelta and scroll
// last one frame). Frames count from 1, the first frame played. Blank lines and lines starting with
// '#' or '//' are skipped.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/DeviceState.h"

namespace engine {

class InputScript {
 public:
  static constexpr double kDefaultFrameTime = 1.0 / 60;

  // Replaces the script. On failure the error names `name` and the line (and column for syntax).
  bool Parse(std::string_view text, std::string_view name, std::string& error);
  bool Load(const std::string& path, std::string& error);

  // Plays the next frame into `state` (and `names` when the gamepads changed); false once every
  // frame has played.
  bool Advance(DeviceState& state, GamepadNames& names);
  // The real duration recorded for the next frame (the last one given, or 1/60 s).
  double NextFrameTime() const;
  bool Finished() const { return played_ >= lastFrame_; }
  int FramesPlayed() const { return played_; }
  // The last frame the script covers (its "end" line, or else its last line).
  int LastFrame() const { return lastFrame_; }

 private:
  struct AxisChange {
    int pad;
    int axis;
    float value;
  };
  struct TouchChange {
    int id;
    bool hasPosition;
    Vector2 position;
    bool up;
    bool cancel;
  };
  struct Step {
    int frame = 0;
    double dt = 0;  // 0: unchanged
    std::vector<KeyCode> down, up;
    std::optional<Vector2> mouse;
    Vector2 mouseDelta, scroll;
    std::vector<AxisChange> axes;
    std::vector<TouchChange> touches;
    std::optional<Vector3> accel;
    std::optional<GamepadNames> gamepads;
  };
  void Apply(const Step& step, GamepadNames& names);

  std::vector<Step> steps_;
  size_t next_ = 0;
  int played_ = 0;
  int lastFrame_ = 0;
  double dt_ = kDefaultFrameTime;
  DeviceState state_;
};

}  // namespace engine
