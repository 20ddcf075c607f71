#pragma once
// The car test bench: drives one car by script over a flat ground (or a scene) and measures what a
// car tuner asks first: 0-100 km/h, top speed, 100-0 km/h braking distance, the shifts of a
// full-throttle run, steady lateral grip on a 50 m circle and the drift angle of a hand-brake turn.
// Every run starts from a fresh runtime with fixed 0.02 s steps, so the figures repeat exactly.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "tools/ReferenceCar.h"

namespace engine {
class Runtime;
class Scene;
class SceneObject;
}  // namespace engine

namespace Zavrin {

class CarController;

// What a bench run drives on and with. Build is called once per run on a fresh runtime.
class CarBenchCourse {
 public:
  virtual ~CarBenchCourse() = default;
  // Builds the ground and the car in the runtime's active scene; null (logged) when there is no car.
  virtual CarController* Build(engine::Runtime& runtime) = 0;
  // Called before the runtime of a run goes: let go of what Build loaded.
  virtual void Release() {}
  // Where the car starts and which way is forward (runs lay out their courses from there).
  engine::Vector3 start = engine::Vector3::Zero();
};

// A static box floor 600 m wide and 8 km long with its top at y = 0, spanning z -4000..4000, with the
// scene's surfaces (asphalt of grip 1 everywhere).
engine::SceneObject* AddBenchGround(engine::Scene& scene);

// Where runs on the bench ground start: near one end, facing +z along it.
inline constexpr float kBenchStartZ = -3900;

// The car of the bench built in code: the reference car (tools/ReferenceCar.h), a 1,200 kg box
// 1.8 x 1.0 x 4.2 m on four wheels of radius 0.33 m (wheelbase 2.7 m, track 1.6 m), rear-wheel drive,
// 220 N m through gears 3, 2, 1.5, 1.2, 1 and a final drive of 4, brakes of 2000 N m a wheel, no ABS
// or traction control. The root is the body's centre; it rests at kBenchCarRideHeight above the
// ground.
class CodeCarCourse : public CarBenchCourse {
 public:
  CodeCarCourse();
  ~CodeCarCourse() override;
  CarController* Build(engine::Runtime& runtime) override;
  void Release() override;

  // Builds the car alone into a scene at a position (the benchmark places many of them). The course
  // owns the meshes and settings the car reads, and installs them as the current asset store while it
  // lives.
  CarController* BuildCar(engine::Scene& scene, const engine::Vector3& position) const;

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};
inline constexpr float kBenchCarRideHeight = ReferenceCarLayout::kRideHeight;

// A car template from the assets folder, on the bench ground or, when `scenePath` is set, in that
// scene (cars already in it are taken out; the car starts at the scene's Respawn object if it has
// one). The template root goes where the tyres touch the ground.
class TemplateCarCourse : public CarBenchCourse {
 public:
  TemplateCarCourse(std::string assetsRoot, std::string templatePath, std::string scenePath = {});
  ~TemplateCarCourse() override;
  CarController* Build(engine::Runtime& runtime) override;
  void Release() override;

 private:
  struct Store;
  std::string root_, template_, scene_;
  std::unique_ptr<Store> store_;
};

struct CarBenchShift {
  float time = 0;  // s since full throttle
  int from = 0;
  int to = 0;
  float rpm = 0;  // engine RPM in the step the gearbox changed
};

struct CarBenchSample {
  float time = 0;  // s since full throttle
  float speedKmh = 0;
  float rpm = 0;
  int gear = 0;
};

struct CarBenchFigures {
  static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

  float zeroTo100 = kNone;  // s
  float topSpeedKmh = kNone;
  float topSpeedTime = kNone;         // s since full throttle when it was first reached
  float brakingDistance = kNone;      // m, 100-0 km/h (scaled from the speed the brake went on at)
  float brakingStartKmh = kNone;      // the speed the brake went on at
  float brakingDecelG = kNone;        // mean deceleration of the stop, g
  float lateralG = kNone;             // steady on the circle, g
  float circleSpeedKmh = kNone;       // the speed that was held there
  float circleRadius = kNone;         // m, the radius actually held
  float driftPeakAngle = kNone;       // degrees, peak |velocity angle| of the hand-brake turn
  std::vector<CarBenchShift> shifts;  // of the full-throttle run
  std::vector<CarBenchSample> trace;  // the full-throttle run, one sample per step
  std::vector<std::string> notes;     // runs cut short: the car left the ground or tipped over
};

class CarTestBench {
 public:
  static constexpr float kStep = 0.02f;
  static constexpr float kMaxRunSeconds = 60;
  static constexpr float kCircleRadius = 50;

  explicit CarTestBench(CarBenchCourse& course) : course_(course) {}

  // Holds the boost button through the full-throttle run (0-100 km/h and top speed); the other runs
  // never boost.
  bool holdBoost = false;

  // Every run in turn. False (logged) when the course gives no car; figures a run cannot reach stay
  // NaN.
  bool Run(CarBenchFigures& out);

  // The single runs, each on its own fresh runtime; false when there is no car.
  bool RunFullThrottle(CarBenchFigures& out);
  bool RunBraking(CarBenchFigures& out);
  bool RunCircle(CarBenchFigures& out);
  bool RunHandBrakeTurn(CarBenchFigures& out);

 private:
  CarBenchCourse& course_;
};

// The figures as lines of text for a terminal.
std::string FormatCarBenchReport(const CarBenchFigures& figures);
// The figures as CSV: "# figure,value,unit" and "# shift,..." comment lines, then the trace with the
// header time,speed,rpm,gear. False (logged) when the file cannot be written.
bool WriteCarBenchCsv(const CarBenchFigures& figures, const std::string& path);

}  // namespace Zavrin
