#pragma once
// The input service of the loop. At the start of every frame (BeginFrame) it takes the frame's
// device state from the live devices (SDL events handed over by the window's pump) or from an input
// script, records it when asked, works out what went down and up since last frame, the touch phases
// and the virtual axes of the input map. The queries (engine::Input) read the result all frame long.
//
// The game's main loop wires it up:
//   engine::InputSystem input(engine::InputMap::Load("assets/input.json"));
//   input.OpenSdlDevices();                  // after SDL_Init
//   runtime.AddSystem(&input);
//   if (recordPath) input.StartRecording(recordPath);   // --record file
//   if (scriptPath) input.PlayScript(scriptPath);       // --script file
//   input.SetMobileEmulation(mobile);                   // --mobile
//   each frame: pump SDL events into input.HandleSdlEvent(e), then
//               runtime.Frame(input.FrameTime(measuredSeconds));
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/core/StringHash.h"
#include "engine/input/CursorLockMode.h"
#include "engine/input/DeviceState.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"
#include "engine/input/MobileEmulation.h"
#include "engine/input/SdlInput.h"
#include "engine/input/Touch.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class InputSystem : public RuntimeSystem {
 public:
  explicit InputSystem(InputMap map = InputMap::Defaults());
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The system the queries read (the latest made), or null.
  static InputSystem* Current();

  void SetMap(InputMap map);
  const InputMap& Map() const { return map_; }

  // --- live devices ---
  void HandleSdlEvent(const SDL_Event& event);
  // Game controllers and the accelerometer (after SDL_Init); false (logged) when SDL cannot.
  bool OpenSdlDevices() { return sdl_.OpenDevices(); }
  // The window's size in pixels, for the bottom-left origin of mouse and touch positions. Size
  // change events passed to HandleSdlEvent keep it up to date.
  void SetScreenSize(int width, int height) { sdl_.SetScreenSize(width, height); }
  // The window cursor confinement applies to.
  void SetWindow(SDL_Window* window) { window_ = window; }
  // The mouse plays finger 0 and the arrow keys tilt the accelerometer.
  void SetMobileEmulation(bool on);
  bool MobileEmulationOn() const { return mobile_; }

  // --- scripts and recordings ---
  // Plays a script from the next frame on, in place of the live devices, until its last frame;
  // then the live devices take over again. False (logged with the line) when it does not read.
  bool PlayScript(const std::string& path);
  bool PlayScriptText(std::string_view text, std::string_view name = "script");
  void StopScript();
  bool ScriptPlaying() const { return scripted_; }
  // A script has played its last frame.
  bool ScriptFinished() const { return scriptDone_ || (scripted_ && script_.Finished()); }
  // Records every frame from the next on; false (logged) when the file cannot be made.
  bool StartRecording(const std::string& path);
  void StopRecording();
  bool Recording() const { return recorder_.IsOpen(); }
  // What has been recorded so far, as a script that plays it back; false when nothing records.
  bool RecordedScript(std::string& text) const { return recorder_.Snapshot(text); }
  // The real duration to run the next frame with: the recorded one while a script plays, else
  // `measuredSeconds` (which a recording then keeps).
  double FrameTime(double measuredSeconds);

  // --- the loop ---
  void BeginFrame() override;
  // Reads the live devices alone, for LiveButtonDown, on a frame that does not run (a held
  // replay): the script and the map's frame wait.
  void PollLive();
  void ApplicationFocus(bool focused) override;

  // --- queries (see engine::Input) ---
  float Axis(std::string_view name);
  float AxisRaw(std::string_view name);
  bool Button(std::string_view name);
  bool ButtonDown(std::string_view name);
  bool ButtonUp(std::string_view name);
  // Went down this frame on the live devices, even while a script plays: a replay's own controls
  // (its camera, its pause) belong to the viewer, not to the race the script plays back.
  bool LiveButtonDown(std::string_view name);
  bool Key(KeyCode key) const { return frame_.Held(key); }
  bool KeyDown(KeyCode key) const { return frame_.Held(key) && !previous_.Held(key); }
  bool KeyUp(KeyCode key) const { return !frame_.Held(key) && previous_.Held(key); }
  bool AnyKey() const { return frame_.keys.any(); }
  bool AnyKeyDown() const { return (frame_.keys & ~previous_.keys).any(); }
  const DeviceState& State() const { return frame_; }
  int TouchCount() const { return touchCount_; }
  const Touch& TouchAt(int index) const { return touches_[index]; }
  const GamepadNames& Gamepads() const { return names_; }
  // Axes back to rest (keys must be pressed again to move them).
  void ResetAxes();

  CursorLockMode LockState() const { return lockState_; }
  void SetLockState(CursorLockMode mode);
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible);

 private:
  struct Name {
    std::vector<int> bindings;  // indices into map_.Axes()
  };

  const Name* Find(std::string_view name);
  float BindingValue(int binding, bool raw) const;
  bool AnyPositive(int binding, const DeviceState& s) const;
  void BuildIndex();
  void UpdateAxes(float dt);
  void BuildTouches(float dt);
  void ApplyCursor();

  InputMap map_;
  std::unordered_map<std::string, Name, StringHash, std::equal_to<>> index_;
  std::unordered_set<std::string, StringHash, std::equal_to<>> reported_;  // unknown names logged once
  std::vector<float> values_;  // smoothed value of each key binding

  SdlInput sdl_;
  bool mobile_ = false;
  InputScript script_;
  bool scripted_ = false;
  bool scriptDone_ = false;
  InputRecorder recorder_;
  double pendingFrameTime_ = -1;  // given to FrameTime for the frame to come

  DeviceState frame_;
  DeviceState previous_;
  DeviceState scratch_;
  DeviceState live_;  // the live devices' frame, whether or not a script plays
  DeviceState livePrevious_;
  GamepadNames names_;
  uint32_t namesVersion_ = 0;
  std::array<Touch, kMaxTouches> touches_{};
  int touchCount_ = 0;

  CursorLockMode lockState_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  SDL_Window* window_ = nullptr;
  InputSystem* previousSystem_ = nullptr;
};

}  // namespace engine
