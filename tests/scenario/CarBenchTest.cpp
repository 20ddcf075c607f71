// The car test bench on its own code-built car: the figures must be those of a plausible car, repeat
// exactly, and the CSV and plot must carry them. A template without a CarController is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/core/Log.h"
#include "tools/CarPlot.h"
#include "tools/CarTestBench.h"

namespace {

namespace fs = std::filesystem;
using Zavrin::CarBenchFigures;

// One bench run of the code-built car, shared by the tests (it takes a few seconds in Debug).
const CarBenchFigures& CodeCarFigures() {
  static const CarBenchFigures figures = [] {
    Zavrin::CodeCarCourse course;
    Zavrin::CarTestBench bench(course);
    CarBenchFigures f;
    EXPECT_TRUE(bench.Run(f));
    return f;
  }();
  return figures;
}

fs::path TempFolder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zavrin-carbench-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(CarBenchFigures, AreThoseOfAPlausibleCar) {
  const CarBenchFigures& f = CodeCarFigures();
  // 220 N m, 1,200 kg, first gear 12:1 on 0.33 m wheels: about 4 m/s^2 at best.
  EXPECT_GT(f.zeroTo100, 4);
  EXPECT_LT(f.zeroTo100, 20);
  // Top gear 4:1 with the limiter at 6,800 RPM: 1,700 wheel RPM x 2 pi / 60 x 0.33 m = 58.7 m/s.
  EXPECT_GT(f.topSpeedKmh, 100);
  EXPECT_LT(f.topSpeedKmh, 211.5f);
  EXPECT_GT(f.topSpeedTime, f.zeroTo100);
  // Locked tyres slide at the curve's asymptote, 0.5 x stiffness 1: 27.78^2 / (2 x 0.5 x 9.81) = 78.65 m.
  EXPECT_NEAR(f.brakingDistance, 78.65f, 0.3f * 78.65f);
  EXPECT_NEAR(f.brakingStartKmh, 100, 1);
  // Sideways grip peaks at 1.0: no more than 1 g round the circle, and a real car holds well over half.
  EXPECT_GT(f.lateralG, 0.5f);
  EXPECT_LT(f.lateralG, 1.05f);
  EXPECT_NEAR(f.circleRadius, 50, 2);
  EXPECT_NEAR(f.circleSpeedKmh, std::sqrt(f.lateralG * 9.81f * f.circleRadius) * 3.6f, 3);
  // The hand brake swings the tail out, and the 40 degree drift limiter catches it before a spin.
  EXPECT_GT(f.driftPeakAngle, 10);
  EXPECT_LT(f.driftPeakAngle, 90);
}

TEST(CarBenchFigures, ShiftUpThroughEveryGearInOrderAtTheShiftPoint) {
  const CarBenchFigures& f = CodeCarFigures();
  ASSERT_EQ(f.shifts.size(), 5u);  // neutral to first at the start, then up to fifth
  for (size_t i = 0; i < f.shifts.size(); ++i) {
    EXPECT_EQ(f.shifts[i].from, static_cast<int>(i)) << i;
    EXPECT_EQ(f.shifts[i].to, static_cast<int>(i) + 1) << i;
    if (i > 0) {
      EXPECT_GT(f.shifts[i].time, f.shifts[i - 1].time) << i;
      EXPECT_NEAR(f.shifts[i].rpm, 6500, 100) << i;  // the automatic upshift point
    }
  }
  // The trace shows the same gears, one sample a step.
  ASSERT_FALSE(f.trace.empty());
  EXPECT_NEAR(f.trace[1].time - f.trace[0].time, 0.02f, 1e-5f);
  EXPECT_EQ(f.trace.back().gear, 5);
  EXPECT_TRUE(std::is_sorted(f.trace.begin(), f.trace.end(),
                             [](const auto& a, const auto& b) { return a.gear < b.gear; }));
}

TEST(CarBenchFigures, RepeatExactly) {
  Zavrin::CodeCarCourse course;
  Zavrin::CarTestBench bench(course);
  CarBenchFigures again;
  ASSERT_TRUE(bench.Run(again));
  const CarBenchFigures& f = CodeCarFigures();
  EXPECT_EQ(again.zeroTo100, f.zeroTo100);
  EXPECT_EQ(again.topSpeedKmh, f.topSpeedKmh);
  EXPECT_EQ(again.brakingDistance, f.brakingDistance);
  EXPECT_EQ(again.lateralG, f.lateralG);
  EXPECT_EQ(again.driftPeakAngle, f.driftPeakAngle);
  ASSERT_EQ(again.trace.size(), f.trace.size());
  for (size_t i = 0; i < f.trace.size(); ++i) {
    ASSERT_EQ(again.trace[i].speedKmh, f.trace[i].speedKmh) << i;
    ASSERT_EQ(again.trace[i].rpm, f.trace[i].rpm) << i;
  }
}

TEST(CarBenchTemplates, WithoutACarControllerOrMissingAreRefusedByName) {
  Zavrin::RegisterGameTypes();
  const fs::path dir = TempFolder("templates");
  fs::create_directories(dir / "templates");
  std::ofstream(dir / "templates/Plain.json")
      << R"({"format": 1, "root": {"name": "Plain", "components": [{"type": "RigidBody"},)"
         R"( {"type": "VehicleController"}]}})";
  struct Row {
    const char* path;
    const char* message;
  } rows[] = {
      {"templates/Plain.json",
       "template templates/Plain.json has no CarController (only a VehicleController)"},
      {"templates/Missing.json", "template templates/Missing.json did not load"},
  };
  for (const Row& r : rows) {
    engine::LogCapture capture;
    Zavrin::TemplateCarCourse course(dir.string(), r.path);
    Zavrin::CarTestBench bench(course);
    CarBenchFigures f;
    EXPECT_FALSE(bench.Run(f)) << r.path;
    EXPECT_TRUE(capture.Contains(r.message)) << r.path;
  }
  fs::remove_all(dir);
}

TEST(CarBenchOutput, CsvReadsBackAndThePlotDrawsEachSeriesInItsColour) {
  const CarBenchFigures& f = CodeCarFigures();
  const fs::path dir = TempFolder("csv");
  const std::string csv = (dir / "run.csv").string();
  ASSERT_TRUE(Zavrin::WriteCarBenchCsv(f, csv));
  Zavrin::PlotData data;
  std::string reason;
  ASSERT_TRUE(Zavrin::ReadPlotCsv(csv, {"speed", "rpm", "gear"}, data, reason)) << reason;
  ASSERT_EQ(data.time.size(), f.trace.size());
  ASSERT_EQ(data.series.size(), 3u);
  EXPECT_NEAR(data.series[0].values.back(), f.trace.back().speedKmh, 1e-3f);
  EXPECT_EQ(data.series[2].values.back(), 5);
  EXPECT_FALSE(Zavrin::ReadPlotCsv(csv, {"speed", "torque"}, data, reason));
  EXPECT_EQ(reason, "no column \"torque\"");

  // Panels of 100 rows, one per series: each holds its own colour and none of the others'.
  ASSERT_TRUE(Zavrin::ReadPlotCsv(csv, {"speed", "rpm", "gear"}, data, reason));
  const int w = 400, h = 300;
  const std::vector<unsigned char> pixels = Zavrin::DrawPlot(data, w, h);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h * 3));
  for (int panel = 0; panel < 3; ++panel) {
    for (int series = 0; series < 3; ++series) {
      const unsigned c = Zavrin::PlotColor(static_cast<size_t>(series));
      int count = 0;
      for (int y = panel * 100; y < (panel + 1) * 100; ++y) {
        for (int x = 0; x < w; ++x) {
          const unsigned char* p = &pixels[static_cast<size_t>((y * w + x) * 3)];
          if (p[0] == (c >> 16 & 0xff) && p[1] == (c >> 8 & 0xff) && p[2] == (c & 0xff)) ++count;
        }
      }
      if (series == panel) {
        EXPECT_GT(count, 300) << "panel " << panel;  // a trace across the width, two pixels thick
      } else {
        EXPECT_EQ(count, 0) << "panel " << panel << " series " << series;
      }
    }
  }
  EXPECT_NE(Zavrin::PlotColor(0), Zavrin::PlotColor(1));
  EXPECT_NE(Zavrin::PlotColor(1), Zavrin::PlotColor(2));
  EXPECT_TRUE(Zavrin::WritePlotPng(data, (dir / "run.png").string()));
  EXPECT_TRUE(fs::file_size(dir / "run.png") > 1000);
  fs::remove_all(dir);
}

}  // namespace
