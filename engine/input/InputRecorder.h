#pragma once
// Writes what the devices did, frame by frame, in the input-script format: one line per frame in
// which something changed (the frame time counts), and a last {"frame": N, "end": true} line so a
// replay runs exactly as many frames. Numbers are written so they read back bit for bit.
#include <cstdio>
#include <string>

#include "engine/input/DeviceState.h"

namespace engine {

class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder() { Close(); }
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Starts a new file (replacing one there); false with the reason in `error`.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // The next frame (numbered from 1), its real duration in seconds, and what the devices said.
  void Write(double dt, const DeviceState& state, const GamepadNames& names);
  // The recording so far as script text, with the end line Close() would write; false when none is
  // open or the file cannot be read back.
  bool Snapshot(std::string& text) const;
  // Writes the end line and closes the file.
  void Close();
  int Frames() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string line_;
  DeviceState last_;
  GamepadNames lastNames_;
  double lastDt_ = 0;
  int frames_ = 0;
};

}  // namespace engine
