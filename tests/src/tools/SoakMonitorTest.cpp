// The long run's checks on made-up states: each fault is caught with the car, the time and the
// value, and a healthy run (cars moving on, a heap that fills and levels off) passes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/SoakMonitor.h"

namespace {

using engine::Vector3;
using Zavrin::SoakLimits;
using Zavrin::SoakMonitor;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

SoakLimits Limits() {
  SoakLimits l;
  l.belowY = -5;
  l.stuckSeconds = 30;
  l.stuckMetres = 10;
  l.warmupSeconds = 60;
  l.heapSlackBytes = 1000;
  return l;
}

struct StateCase {
  const char* what;
  Vector3 position, velocity;
  float rpm;
  const char* message;  // in the fault's text
};

TEST(SoakMonitor, ABadStateNamesTheCarTheTimeAndTheValue) {
  const StateCase cases[] = {
      {"NaN position", {1, kNaN, 3}, {0, 0, 0}, 900, "position is not finite (1, nan, 3)"},
      {"infinite velocity", {1, 0, 3}, {kInf, 0, 0}, 900, "velocity is not finite (inf, 0, 0)"},
      {"NaN RPM", {1, 0, 3}, {0, 0, 0}, kNaN, "RPM is not finite (nan)"},
      {"fallen through", {1, -5.5f, 3}, {0, -20, 0}, 900, "below the track: height -5.50 m"},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    SoakMonitor monitor(Limits());
    const int good = monitor.AddCar("Racer Van");
    const int bad = monitor.AddCar("Racer Coupe");
    EXPECT_TRUE(monitor.CheckCar(good, 12.5, {0, 0.3f, 0}, {10, 0, 0}, 3000, 100));
    EXPECT_TRUE(monitor.CheckCar(bad, 12.5, {0, 0.3f, 0}, {10, 0, 0}, 3000, 100));
    EXPECT_FALSE(monitor.CheckCar(bad, 12.52, c.position, c.velocity, c.rpm, 101));
    ASSERT_TRUE(monitor.Fault());
    EXPECT_EQ(monitor.Fault()->car, "Racer Coupe");
    EXPECT_DOUBLE_EQ(monitor.Fault()->time, 12.52);
    const std::string text = monitor.Fault()->Describe();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(text.rfind("Racer Coupe at 12.52 s: ", 0), 0u) << text;
    // The first fault stays; the run ends on it.
    EXPECT_FALSE(monitor.CheckCar(good, 12.52, {0, kNaN, 0}, {}, 3000, 100));
    EXPECT_EQ(monitor.Fault()->car, "Racer Coupe");
  }
}

TEST(SoakMonitor, ACarLevelWithTheTrackIsNotBelowIt) {
  SoakMonitor monitor(Limits());
  const int car = monitor.AddCar("Player Car");
  EXPECT_TRUE(monitor.CheckCar(car, 1, {0, -4.9f, 0}, {0, 0, 0}, 800, 0));
  EXPECT_TRUE(monitor.Ok());
}

// A car creeping on by less than the distance that counts is stuck once the time runs out; one that
// keeps moving on, however slowly over the window, is not.
TEST(SoakMonitor, StuckPastTheRecoveryTime) {
  SoakMonitor monitor(Limits());
  const int creeping = monitor.AddCar("Racer Pickup");
  const int moving = monitor.AddCar("Racer Saloon");
  bool failed = false;
  double failedAt = 0;
  for (int i = 0; i <= 40 * 50 && !failed; ++i) {
    const double t = 100 + i * 0.02;
    // 11 m every 25 s: slow but moving on.
    EXPECT_TRUE(
        monitor.CheckCar(moving, t, {0, 0, 0}, {0, 0, 0}, 900, 500 + static_cast<float>(i) * 0.0088f));
    // 9 m in 40 s: never a whole 10 m.
    if (!monitor.CheckCar(creeping, t, {7, 0.2f, 8}, {0, 0, 0}, 900, 300 + static_cast<float>(i) * 0.0045f)) {
      failed = true;
      failedAt = t;
    }
  }
  ASSERT_TRUE(failed);
  EXPECT_NEAR(failedAt, 130, 0.05);
  EXPECT_EQ(monitor.Fault()->car, "Racer Pickup");
  EXPECT_NE(monitor.Fault()->Describe().find("stuck: "), std::string::npos);
  EXPECT_NE(monitor.Fault()->Describe().find("since 100.00 s at (7, 0.2, 8)"), std::string::npos)
      << monitor.Fault()->Describe();
}

TEST(SoakMonitor, AFiniteDentPassesANonFiniteVertexIsNamed) {
  SoakMonitor monitor(Limits());
  const int car = monitor.AddCar("Racer MuscleCar");
  std::vector<Vector3> verts{{0, 1, 2}, {1, 1, 2}, {2, 1, 2}};
  EXPECT_TRUE(monitor.CheckVertices(car, 400, verts));
  verts[2].z = kNaN;
  EXPECT_FALSE(monitor.CheckVertices(car, 401, verts));
  EXPECT_EQ(monitor.Fault()->Describe(), "Racer MuscleCar at 401.00 s: vertex 2 is not finite (2, 1, nan)");
}

// Heap samples every 10 s: growth during the warm-up and a pool that fills and then levels off pass;
// a steady leak after the warm-up fails, with the figures.
TEST(SoakMonitor, TheHeapMayFillButNotKeepGrowing) {
  {
    SoakMonitor monitor(Limits());
    for (int i = 0; i <= 30; ++i) {
      const double t = i * 10.0;
      size_t bytes = 1000000 + static_cast<size_t>(std::min(i, 6)) * 50000;  // warm-up growth
      if (i > 6 && i < 12) bytes += static_cast<size_t>(i - 6) * 150;        // a pool fills
      if (i >= 12) bytes += 750 + (i % 2) * 200;                             // and stays
      EXPECT_TRUE(monitor.SampleHeap(t, bytes)) << t;
    }
    EXPECT_TRUE(monitor.Ok());
    EXPECT_EQ(monitor.HeapAtWarmup(), 1300000u);
    EXPECT_EQ(monitor.HeapPeak(), 1300950u);
  }
  {
    SoakMonitor monitor(Limits());
    double failedAt = -1;
    for (int i = 0; i <= 30 && failedAt < 0; ++i) {
      const double t = i * 10.0;
      const size_t bytes = 1000000 + static_cast<size_t>(i) * 300;  // 30 bytes a second, for ever
      if (!monitor.SampleHeap(t, bytes)) failedAt = t;
    }
    ASSERT_GT(failedAt, 0);
    const std::string text = monitor.Fault()->Describe();
    EXPECT_TRUE(monitor.Fault()->car.empty());
    EXPECT_NE(text.find("the heap keeps growing"), std::string::npos) << text;
    EXPECT_NE(text.find("MiB at the warm-up's end"), std::string::npos) << text;
  }
}

}  // namespace
