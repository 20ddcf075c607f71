#pragma once
// Whole-buffer steps shared by the recipes: loop joins, mastering (saturation, DC, peak level).
#include <vector>

#include "soundgen/SoundClip.h"

namespace soundgen {

class Signal {
 public:
  // The peak every clip is mastered to: -1 dBFS.
  static constexpr float kPeak = 0.891f;

  // The frequency nearest `hz` that fits a whole number of cycles (at least one) into `frames`.
  static double SnapToLoop(double hz, int frames, int rate);

  // `x` holds frames + fade samples of a steady noise-like layer; the tail past `frames` is blended
  // into the head with an equal-power fade, so the result (frames samples) joins end to start.
  static std::vector<float> CrossfadeLoop(const std::vector<float>& x, int frames);

  // Adds `y` into `x` from index `at`; with `wrap`, indices past the end continue at the start.
  static void AddAt(std::vector<float>& x, const std::vector<float>& y, long at, bool wrap);

  // Gentle tanh saturation normalised so that a full-scale input stays full scale.
  static void Saturate(std::vector<float>& x, float drive);

  // Raised-cosine fades at both ends (seconds).
  static void FadeEdges(std::vector<float>& x, int rate, float fadeIn, float fadeOut);

  static float Peak(const std::vector<float>& x);
  static double Mean(const std::vector<float>& x);

  // Final steps of every clip: saturation, DC removal, peak at kPeak. Loops lose their mean (which
  // keeps the join); one-shots lose it through a window that is zero at both ends (which keeps their
  // silent edges).
  static void Master(SoundClip& clip, float drive);
};

}  // namespace soundgen
