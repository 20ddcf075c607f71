/*
 * Provides the buffer arithmetic that makes clips loop, mix and end up at a common level. The
 * functions keep no state: the loop helpers return new values, while mixing, fading and mastering
 * change the caller's buffer in place. Mastering chains saturation, DC removal and peak scaling,
 * so it belongs after all layers have been mixed.
 */
#include "soundgen/Signal.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Over 44100 frames at 22050 Hz the result moves in steps of 0.5 Hz: 95.3 Hz is 190.6 cycles,
// rounds to 191 and returns 95.5 Hz.
double Signal::SnapToLoop(double hz, int frames, int rate) {
  const double cycles = std::max(1.0, std::round(hz * frames / rate));
  return cycles * rate / frames;
}

// The input needs at least `frames` samples and at most twice that, because the tail is folded
// onto the head; with no tail the result is a plain copy.
std::vector<float> Signal::CrossfadeLoop(const std::vector<float>& x, int frames) {
  std::vector<float> out(x.begin(), x.begin() + frames);
  const int fade = static_cast<int>(x.size()) - frames;
  for (int i = 0; i < fade; ++i) {
    // At i = 0 the sample is the one that followed the last sample; by the end of the fade it is the
    // head's own.
    const double u = (i + 0.5) / fade;
    // The squares of the two gains add up to 1, which holds the power steady for uncorrelated
    // noise; matching tones would swell in mid-fade.
    const double in = std::sin(0.5 * kPi * u), out0 = std::cos(0.5 * kPi * u);
    out[i] = static_cast<float>(x[i] * in + x[frames + i] * out0);
  }
  return out;
}

void Signal::AddAt(std::vector<float>& x, const std::vector<float>& y, long at, bool wrap) {
  const long n = static_cast<long>(x.size());
  if (n == 0) return;
  for (size_t k = 0; k < y.size(); ++k) {
    long i = at + static_cast<long>(k);
    if (wrap) {
      // The remainder keeps the sign of `i`: -3 % 10 is -3, and adding n gives index 7.
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      continue;
    }
    x[i] += y[k];
  }
}

void Signal::Saturate(std::vector<float>& x, float drive) {
  if (drive <= 0) return;
  // Level the input first so the drive means the same on every clip.
  const float peak = Peak(x);
  if (peak <= 0) return;
  // Dividing by tanh(drive) maps the loudest sample to exactly full scale, so quiet input comes
  // out at peak 1 too.
  const double norm = std::tanh(drive);
  for (float& v : x) v = static_cast<float>(std::tanh(drive * v / peak) / norm);
}

void Signal::FadeEdges(std::vector<float>& x, int rate, float fadeIn, float fadeOut) {
  const size_t n = x.size();
  const size_t in = std::min(n, static_cast<size_t>(fadeIn * rate));
  const size_t out = std::min(n, static_cast<size_t>(fadeOut * rate));
  for (size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
  for (size_t i = 0; i < out; ++i) x[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
}

float Signal::Peak(const std::vector<float>& x) {
  float p = 0;
  for (const float v : x) p = std::max(p, std::fabs(v));
  return p;
}

double Signal::Mean(const std::vector<float>& x) {
  double s = 0;
  for (const float v : x) s += v;
  return x.empty() ? 0.0 : s / static_cast<double>(x.size());
}

// The order matters: saturating a lopsided wave can create DC, and removing DC moves the peak, so
// the level is set last.
void Signal::Master(SoundClip& clip, float drive) {
  std::vector<float>& x = clip.samples;
  if (x.empty()) return;
  Saturate(x, drive);
  const double mean = Mean(x);
  if (clip.loop) {
    for (float& v : x) v = static_cast<float>(v - mean);
  } else {
    // Hann window: zero at both ends.
    const size_t n = x.size();
    std::vector<double> w(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
      w[i] =
          0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n > 1 ? n - 1 : 1));
      sum += w[i];
    }
    // Scaled this way, the window adds up to mean * n, the whole offset. A single sample has a
    // window sum of zero and is left alone.
    const double scale = sum > 0 ? mean * static_cast<double>(n) / sum : 0.0;
    for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(x[i] - scale * w[i]);
  }
  const float peak = Peak(x);
  if (peak > 0)
    for (float& v : x) v *= kPeak / peak;
}

}  // namespace soundgen
