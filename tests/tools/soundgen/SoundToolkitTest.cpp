// The synthesis toolkit: filter responses, loop-length frequencies and seeded noise.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"

namespace {

using soundgen::Biquad;

// Steady-state gain in dB of `f` for a sine at `hz` (22,050 Hz rate).
double GainDb(Biquad f, double hz) {
  const int rate = 22050;
  double peak = 0;
  for (int i = 0; i < rate; ++i) {
    const float y = f.Process(static_cast<float>(std::sin(2 * M_PI * hz * i / rate)));
    if (i > rate / 2) peak = std::max(peak, std::fabs(static_cast<double>(y)));
  }
  return 20 * std::log10(peak);
}

TEST(SoundToolkit, FilterResponses) {
  struct Row {
    const char* what;
    Biquad filter;
    double hz, expectedDb, tolerance;
  };
  const double r = 22050;
  const std::vector<Row> rows = {
      {"low-pass passes the bass", Biquad::LowPass(r, 1000), 50, 0.0, 0.1},
      {"low-pass is 3 dB down at its corner", Biquad::LowPass(r, 1000), 1000, -3.01, 0.1},
      // Two poles, bilinear: the ratio of tan(pi f / rate) is 12.12, and 1 / 12.12^2 is -43.3 dB.
      {"low-pass a decade up", Biquad::LowPass(r, 500), 5000, -43.3, 0.2},
      {"high-pass is 3 dB down at its corner", Biquad::HighPass(r, 1000), 1000, -3.01, 0.1},
      // Warped ratio 0.0981: r^2 / sqrt(1 + r^4) is -40.3 dB.
      {"high-pass stops the bass", Biquad::HighPass(r, 2000), 200, -40.3, 0.2},
      {"band-pass passes its centre unchanged", Biquad::BandPass(r, 800, 2.0), 800, 0.0, 0.1},
      // Warped ratio 2.010: 1 / sqrt(1 + Q^2 (2.010 - 1/2.010)^2) is -10.07 dB an octave up at Q 2.
      {"band-pass an octave up", Biquad::BandPass(r, 500, 2.0), 1000, -10.07, 0.1},
  };
  for (const Row& row : rows)
    EXPECT_NEAR(GainDb(row.filter, row.hz), row.expectedDb, row.tolerance) << row.what;
}

TEST(SoundToolkit, PeriodicFilteringKeepsALoopJoined) {
  // A square wave of whole periods, low-passed as an endless signal: the last sample leads into the
  // first as smoothly as anywhere else, where a plain pass starts from a cold filter.
  std::vector<float> square(2100);  // ten periods of 210 samples
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 105) % 2 == 0 ? 1.0f : -1.0f;
  std::vector<float> periodic = square, plain = square;
  Biquad::LowPass(22050, 300).RunPeriodic(periodic);
  Biquad::LowPass(22050, 300).Run(plain);
  EXPECT_NEAR(periodic[0], periodic[210], 1e-3);  // one period later: the same
  EXPECT_GT(std::fabs(plain[0] - plain[210]), 0.1);
}

TEST(SoundToolkit, CrossfadeKeepsTheNoiseLevelAndJoinsTheTail) {
  // 1 s of noise plus a 0.25 s tail: across the fade the level holds (a linear fade of uncorrelated
  // noise would sag to 0.71 in the middle), and the first sample is close to the one that followed
  // the last.
  const int frames = 22050, fade = 5512;
  soundgen::Noise noise(7);
  std::vector<float> x(static_cast<size_t>(frames + fade));
  for (float& v : x) v = noise.White();
  const std::vector<float> loop = soundgen::Signal::CrossfadeLoop(x, frames);
  ASSERT_EQ(loop.size(), static_cast<size_t>(frames));
  auto rms = [&](int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += loop[static_cast<size_t>(i)] * loop[static_cast<size_t>(i)];
    return std::sqrt(sum / (to - from));
  };
  const double rest = rms(fade, frames);
  EXPECT_NEAR(rms(fade / 3, 2 * fade / 3) / rest, 1.0, 0.06);
  EXPECT_NEAR(loop[0], x[static_cast<size_t>(frames)], 0.01);
  EXPECT_EQ(loop[static_cast<size_t>(fade)], x[static_cast<size_t>(fade)]);  // past the fade: untouched
}

TEST(SoundToolkit, SnapToLoopGivesWholeCycles) {
  struct Row {
    double hz;
    int frames;
    double expected;
  };
  const std::vector<Row> rows = {
      {100.25, 22050, 100.0},  // one second: whole hertz
      {440.6, 44100, 440.5},   // two seconds: half hertz
      {0.1, 22050, 1.0},       // never fewer than one cycle
      {2.6, 88200, 2.5},       // four seconds: quarter hertz
  };
  for (const Row& row : rows)
    EXPECT_DOUBLE_EQ(soundgen::Signal::SnapToLoop(row.hz, row.frames, 22050), row.expected) << row.hz;
}

TEST(SoundToolkit, NoiseIsSeededAndCentred) {
  soundgen::Noise a(42), b(42), c(43);
  double sum = 0, squares = 0;
  bool differs = false;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const float x = a.White();
    ASSERT_EQ(x, b.White());
    differs |= x != c.White();
    ASSERT_GE(x, -1.0f);
    ASSERT_LT(x, 1.0f);
    sum += x;
    squares += x * x;
  }
  EXPECT_TRUE(differs);
  EXPECT_NEAR(sum / n, 0.0, 0.01);
  EXPECT_NEAR(squares / n, 1.0 / 3.0, 0.01);  // variance of a uniform -1..1
}

}  // namespace
