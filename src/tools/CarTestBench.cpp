/*
 * Measures a car by driving it through four scripted runs and turns the results into text or CSV.
 * A run makes a Session, which has the course build ground and car, gives the car a
 * BenchCarControl, lets it settle and starts the engine. The run then sets inputs, steps the
 * runtime and reads the car back, step by step. The runs share just the course and the figures
 * they fill, where NaN marks a value that was not reached. Speeds are m/s inside the runs and
 * become km/h when they are stored.
 */
#include "tools/CarTestBench.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "engine/assets/FileAssetStore.h"
#include "engine/assets/LayerTable.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "foundation/GameSettings.h"
#include "foundation/Settings.h"
#include "ground/GroundDetection.h"
#include "tools/BenchCarControl.h"
#include "tools/ReferenceCar.h"
#include "vehicles/CarController.h"

namespace Zavrin {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kMpsToKmh = 3.6f;
// 100 / 3.6 = 27.78 m/s; the hand-brake turn's 60 km/h below is 16.67 m/s.
constexpr float k100Kmh = 100 / kMpsToKmh;
constexpr float kDriftSpeed = 60 / kMpsToKmh;

// Leaves out the vertical part, so suspension movement does not count as speed. RunBraking also
// uses it to measure distance over the ground.
float HorizontalSpeed(const engine::Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Signed angle in degrees from `from` to `to` about +y, both horizontal; positive turns right.
float SignedYaw(const engine::Vector3& from, const engine::Vector3& to) {
  // From +z (0,0,1) to +x (1,0,0) the cross term is 1 and the dot term 0, giving +90 degrees.
  // atan2 needs just their ratio and signs, so the vectors need not be unit length.
  const float cross = from.z * to.x - from.x * to.z;
  const float dot = from.x * to.x + from.z * to.z;
  return std::atan2(cross, dot) * engine::Mathf::Rad2Deg;
}
}  // namespace

// --- grounds and cars ------------------------------------------------------------------------------

engine::SceneObject* AddBenchGround(engine::Scene& scene) {
  engine::Runtime& runtime = scene.GetRuntime();
  runtime.BeginConstruction();
  engine::SceneObject* floor = scene.CreateObject("bench ground");
  // The box is 1 m high, so a centre at -0.5 puts its top at y = 0.
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {600, 1, 8000};
  auto* detection = scene.CreateObject("ground detection")->AddComponent<GroundDetection>();
  GroundConfig asphalt;
  asphalt.GroundType = GroundType::Asphalt;
  asphalt.WheelStiffness = 1;
  detection->Configs = {asphalt};
  runtime.EndConstruction();
  return floor;
}

// Members are destroyed in reverse order, so the scope goes before the store it refers to. Keep
// `assets` declared first.
struct CodeCarCourse::Store {
  engine::MemoryAssetStore assets;
  engine::ScopedAssetStore scope{assets};
  ReferenceCarOptions car;
};

CodeCarCourse::CodeCarCourse() : store_(std::make_unique<Store>()) {
  store_->car.name = store_->car.vehicleName = "bench car";
  store_->car.maxBrakeTorque = 2000;
  AddReferenceCarMeshes(store_->assets, "bench car", store_->car);
  auto* game = store_->assets.Add("GameSettings", std::make_unique<GameSettings>());
  // The detection boxes go on the project's layer, as in the game's own settings.
  const int detection = engine::LayerTable::Global().NameToLayer("AiDetection");
  // A project without that layer gives a negative index, and GameSettings then keeps its own
  // default.
  if (detection >= 0) game->LayerForAiDetection = detection;
  auto* settings = store_->assets.Add("Settings", std::make_unique<Settings>());
  settings->GameSettings = game;
}

CodeCarCourse::~CodeCarCourse() = default;

CarController* CodeCarCourse::Build(engine::Runtime& runtime) {
  AddBenchGround(runtime.ActiveScene());
  // `start` is the point on the ground, while the car's root is its body centre and so is placed
  // higher by the ride height.
  start = {0, 0, kBenchStartZ};
  return BuildCar(runtime.ActiveScene(), {start.x, kBenchCarRideHeight, start.z});
}

// Nothing to drop: the store is filled once in the constructor and has to serve the next run's
// Build as well.
void CodeCarCourse::Release() {}

CarController* CodeCarCourse::BuildCar(engine::Scene& scene, const engine::Vector3& position) const {
  engine::Runtime& runtime = scene.GetRuntime();
  runtime.BeginConstruction();
  // Set by the callback below. BuildReferenceCar must have run it before returning, since the
  // tuning that follows goes through this pointer.
  CarController* car = nullptr;
  const ReferenceCar built = BuildReferenceCar(scene, position, engine::Quaternion::Identity(), store_->car,
                                               [&car](engine::SceneObject& root) {
                                                 car = root.AddComponent<CarController>();
                                                 return car;
                                               });
  built.body->drag = 0.01f;  // stands in for air drag

  // The tuning is written after the component exists but before EndConstruction; keep further
  // set-up inside that pair.
  car->StartEngineInAwake = true;
  car->Engine.MaxMotorTorque = 220;
  // With the main ratio of 4 below, first gear gives 3 x 4 = 12 engine turns per wheel turn and
  // fifth gives 1 x 4 = 4.
  car->Gearbox.GearsRatio = {3, 2, 1.5f, 1.2f, 1};
  car->Gearbox.MainRatio = 4;
  car->Gearbox.ReversGearRatio = 3;
  engine::AnimationCurve torque;
  torque.AddKey(0, 0.5f);
  torque.AddKey(1, 0.6f);
  torque.AddKey(3, 0.9f);
  torque.AddKey(4.5f, 1);
  torque.AddKey(6, 0.95f);
  torque.AddKey(7, 0.8f);
  car->Engine.MotorTorqueFromRpmCurve = torque;
  engine::AnimationCurve limit;  // less lock at speed
  limit.AddKey(0, 1);
  limit.AddKey(20, 0.6f);
  limit.AddKey(50, 0.3f);
  car->Steer.SteerLimitCurve = limit;
  car->Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::Constant(0, 180, 120);
  car->Steer.SteerChangeSpeedFromVelocity = engine::AnimationCurve::Constant(0, 180, 60);
  car->Steer.HandBrakeAngularHelpCurve = engine::AnimationCurve::Constant(-10, 0, 0.5f);
  car->Steer.DriftResistanceCurve = engine::AnimationCurve::Constant(-10, 10, 1);
  car->Steer.DriftLimitAngle = 40;
  runtime.EndConstruction();
  return car;
}

// Same member order as the store above: the scope has to go before the assets it refers to.
struct TemplateCarCourse::Store {
  explicit Store(const std::string& root) : assets(root) {}
  engine::FileAssetStore assets;
  engine::ScopedAssetStore scope{assets};
};

TemplateCarCourse::TemplateCarCourse(std::string assetsRoot, std::string templatePath, std::string scenePath)
    : root_(std::move(assetsRoot)), template_(std::move(templatePath)), scene_(std::move(scenePath)) {}

TemplateCarCourse::~TemplateCarCourse() = default;

CarController* TemplateCarCourse::Build(engine::Runtime& runtime) {
  // Each Build loads into a new store. The failure returns below leave it in place; Session's
  // destructor calls Release even when there is no car.
  store_ = std::make_unique<Store>(root_);
  engine::Scene& scene = runtime.ActiveScene();
  engine::Vector3 position{0, 0, kBenchStartZ};
  engine::Quaternion rotation = engine::Quaternion::Identity();
  if (scene_.empty()) {
    AddBenchGround(scene);
  } else {
    if (!engine::SceneBuilder::LoadFile(scene, store_->assets, scene_)) {
      engine::log::Error("car bench: scene {} did not load", scene_);
      return nullptr;
    }
    // Only the car under test drives here.
    std::vector<VehicleController*> others;
    // Collected first and destroyed afterwards, so the search is finished before objects start to
    // disappear.
    scene.FindObjectsOfType(others, true);
    for (VehicleController* v : others) runtime.DestroyImmediate(&v->Owner());
    if (engine::SceneObject* spawn = scene.FindWithTag("Respawn")) {
      position = spawn->Position();
      rotation = spawn->Rotation();
    } else {
      position = engine::Vector3::Zero();
    }
  }
  // Taken from the spawn point, not from zero, because Session::Lost measures a fall as 5 m below
  // this height.
  start = position;
  auto* asset = store_->assets.Load<engine::Template>(template_);
  if (!asset || !asset->Root()) {
    engine::log::Error("car bench: template {} did not load", template_);
    return nullptr;
  }
  engine::SceneObject* root = engine::Instantiate(*asset, position, rotation);
  CarController* car = root ? root->GetComponent<CarController>() : nullptr;
  if (!car) {
    const bool vehicle = root && root->GetComponent<VehicleController>();
    engine::log::Error("car bench: template {} has no CarController{}", template_,
                       vehicle ? " (only a VehicleController): it cannot be driven" : "");
    return nullptr;
  }
  return car;
}

void TemplateCarCourse::Release() { store_.reset(); }

// --- one run ---------------------------------------------------------------------------------------

namespace {

// A fresh runtime with the course built and the car's engine running, at rest on its wheels.
class Session {
 public:
  // Car() is null when the build failed or the engine did not start. A run must test it before
  // calling Control, Body or anything built on them, because these dereference without a check.
  explicit Session(CarBenchCourse& course) : course_(course) {
    runtime_ = std::make_unique<engine::Runtime>();
    engine::Time::SetFixedDeltaTime(CarTestBench::kStep);
    car_ = course.Build(*runtime_);
    if (!car_) return;
    engine::log::SetEcho(false);  // the run's chatter stays in the log; set-up problems were shown
    control_ = car_->Owner().AddComponent<BenchCarControl>();
    car_->SetCarControl(control_);
    // Settle on the suspension, then start the engine and wait for it.
    Steps(1.0f);
    if (!car_->EngineIsOn()) car_->StartEngine();
    // Waits at most 500 steps, which is 10 s of simulated time.
    for (int i = 0; i < 500 && !car_->EngineIsOn(); ++i) Step();
    if (!car_->EngineIsOn()) {
      engine::log::Error("car bench: the engine of {} does not start", car_->Owner().Name());
      car_ = nullptr;
    }
  }
  ~Session() {
    // The course lets go first, as CarBenchCourse::Release promises, and then the runtime ends.
    // Echo returns last, so messages from the teardown are not echoed.
    course_.Release();
    runtime_.reset();
    engine::log::SetEcho(true);
  }

  CarController* Car() const { return car_; }
  BenchCarControl& Control() { return *control_; }
  engine::RigidBody& Body() { return *car_->RB(); }

  // The frame is as long as the fixed step set in the constructor, so the runs can count time as
  // steps of kStep.
  void Step() { runtime_->Frame(CarTestBench::kStep); }
  void Steps(float seconds) {
    // Rounded, not truncated: a float quotient just under 50 for 1 s would otherwise lose a step.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / CarTestBench::kStep)); i < n; ++i) Step();
  }
  float Speed() { return HorizontalSpeed(Body().Velocity()); }
  engine::Vector3 Position() { return car_->Owner().Position(); }
  // Off the ground or tipped over: the run cannot go on.
  bool Lost() { return Position().y < course_.start.y - 5 || car_->Owner().Up().y < 0.3f; }

  // Throttle or brake towards a speed, straight or with the given steering.
  void HoldSpeed(float target) {
    // A proportional controller with a dead band. 0.5 m/s too slow gives 0.3 + 0.6 x 0.5 = 0.6
    // throttle, and full throttle comes from about 1.2 m/s. Up to 1 m/s too fast the car coasts,
    // so it does not flicker between pedals; 2 m/s too fast gives 0.3 brake. Steering is left as
    // the caller set it.
    const float error = target - Speed();
    BenchCarControl& c = *control_;
    c.acceleration = error > 0 ? std::clamp(0.3f + 0.6f * error, 0.0f, 1.0f) : 0.0f;
    c.brakeReverse = error < -1 ? std::clamp(-0.3f * (error + 1), 0.0f, 1.0f) : 0.0f;
  }

 private:
  CarBenchCourse& course_;
  std::unique_ptr<engine::Runtime> runtime_;
  CarController* car_ = nullptr;
  BenchCarControl* control_ = nullptr;
};

}  // namespace

bool CarTestBench::Run(CarBenchFigures& out) {
  // Clears figures from an earlier call, so a value that is not reached this time reads NaN. The
  // chain stops at the first run that gets no car.
  out = {};
  return RunFullThrottle(out) && RunBraking(out) && RunCircle(out) && RunHandBrakeTurn(out);
}

bool CarTestBench::RunFullThrottle(CarBenchFigures& out) {
  Session s(course_);
  CarController* car = s.Car();
  if (!car) return false;
  // The trace and shifts restart here, but zeroTo100 is recorded just while it is NaN, so a caller
  // of this run alone should pass fresh figures.
  out.trace.clear();
  out.shifts.clear();
  s.Control().acceleration = 1;
  s.Control().boost = holdBoost;
  int gear = car->CurrentGear();
  float t = 0, previousSpeed = s.Speed();
  float best = 0, bestTime = 0;
  constexpr float kRise = 0.1f / kMpsToKmh;  // smaller gains count as no longer rising
  constexpr float kPlateau = 5;              // seconds without a gain end the run
  // The half-step margin keeps rounding in the summed `t` from adding a step at the limit of 60 s.
  while (t < kMaxRunSeconds - kStep * 0.5f) {
    s.Step();
    t += kStep;
    const float speed = s.Speed();
    if (car->CurrentGear() != gear) {
      out.shifts.push_back({t, gear, car->CurrentGear(), car->EngineRPM()});
      gear = car->CurrentGear();
    }
    out.trace.push_back({t, speed * kMpsToKmh, car->EngineRPM(), gear});
    if (std::isnan(out.zeroTo100) && speed >= k100Kmh) {
      // Between the two steps around the crossing.
      out.zeroTo100 = t - kStep * (speed - k100Kmh) / std::max(speed - previousSpeed, 1e-6f);
    }
    // `best` stays put until the speed is more than 0.1 km/h above it. A slow creep therefore adds
    // up and keeps the run going as long as it gains that much within 5 s.
    if (speed > best + kRise) {
      best = speed;
      bestTime = t;
    }
    previousSpeed = speed;
    if (s.Lost()) {
      out.notes.push_back(fmt::format("full-throttle run: the car left the ground at {:.1f} s", t));
      break;
    }
    if (t - bestTime > kPlateau) break;
  }
  // Taken from the trace because `best` can lag the real maximum by up to 0.1 km/h.
  float top = 0;
  for (const CarBenchSample& sample : out.trace) top = std::max(top, sample.speedKmh);
  out.topSpeedKmh = top;
  for (const CarBenchSample& sample : out.trace) {
    // The first sample within 0.1 km/h of the top counts: for a top of 203.4 that is the first at
    // about 203.3. Without the tolerance, tiny gains on the plateau would push the time late.
    if (sample.speedKmh >= top - 0.1f) {
      out.topSpeedTime = sample.time;
      break;
    }
  }
  return true;
}

bool CarTestBench::RunBraking(CarBenchFigures& out) {
  Session s(course_);
  CarController* car = s.Car();
  if (!car) return false;
  s.Control().acceleration = 1;
  float t = 0;
  // The time limit ends the run for a car too slow to reach 100 km/h, whose braking figures then
  // stay NaN.
  while (s.Speed() < k100Kmh && t < kMaxRunSeconds && !s.Lost()) {
    s.Step();
    t += kStep;
  }
  if (s.Lost()) out.notes.push_back(fmt::format("braking run: the car left the ground at {:.1f} s", t));
  if (s.Speed() < k100Kmh) return true;  // never that fast: no figure
  const engine::Vector3 from = s.Position();
  // The direction of travel when the brake goes on. The loop below takes its dot product with the
  // current velocity, and zero or less means the car has stopped or turned back.
  const engine::Vector3 heading = s.Body().Velocity();
  const float v0 = s.Speed();
  s.Control().acceleration = 0;
  s.Control().brakeReverse = 1;
  // Until the car stands; the automatic box would put reverse in just before, and drive backwards.
  for (t = 0; t < kMaxRunSeconds; t += kStep) {
    s.Step();
    const engine::Vector3 v = s.Body().Velocity();
    if (car->CurrentGear() < 0 || v.x * heading.x + v.z * heading.z <= 0 || HorizontalSpeed(v) < 0.3f) break;
    if (s.Lost()) {
      out.notes.push_back("braking run: the car left the ground while braking");
      return true;
    }
  }
  const engine::Vector3 to = s.Position();
  const float distance = HorizontalSpeed(to - from);
  out.brakingStartKmh = v0 * kMpsToKmh;
  // Stopping distance grows with the square of speed, so it is scaled to exactly 100 km/h. A stop
  // of 40 m from 28 m/s becomes 40 x (27.78 / 28)^2 = 39.4 m.
  out.brakingDistance = distance * (k100Kmh / v0) * (k100Kmh / v0);
  // Mean deceleration from v^2 = 2ad, using the unscaled values: 28 m/s over 40 m is 784 / 80 =
  // 9.8 m/s^2, or 1.0 g.
  out.brakingDecelG = distance > 0 ? v0 * v0 / (2 * distance) / kGravity : CarBenchFigures::kNone;
  return true;
}

bool CarTestBench::RunCircle(CarBenchFigures& out) {
  Session s(course_);
  CarController* car = s.Car();
  if (!car) return false;
  const engine::Vector3 start = s.Position();
  const engine::Vector3 forward0 = car->Owner().Forward();
  const engine::Vector3 right0 = car->Owner().Right();
  // The centre lies 50 m to the car's right, so the car starts on the circle and already points
  // along it. The right vector is flattened first to keep the centre level with the start.
  const engine::Vector3 centre = start + engine::Vector3{right0.x, 0, right0.z}.Normalized() * kCircleRadius;
  // Angles round the centre are taken in the start's own axes (u = right, w = forward).
  auto local = [&](const engine::Vector3& p) {
    const engine::Vector3 d = p - centre;
    // The car starts at about u = -50, w = 0, an angle of 180 degrees. Driving clockwise makes the
    // angle fall.
    return std::pair<float, float>{d.x * right0.x + d.z * right0.z, d.x * forward0.x + d.z * forward0.z};
  };
  constexpr float kRamp = 0.2f;  // m/s per second of target speed
  constexpr float kHeld = 2;     // m of radius error that still counts as held
  constexpr float kLost = 6;     // m of radius error that ends the run
  constexpr int kWindow = 100;   // steps of a steady stretch (2 s)
  // At least 1 degree, because the steering below divides by it.
  const float maxAngle = std::max(car->Steer.MaxSteerAngle, 1.0f);
  std::deque<float> window;  // lateral acceleration of the last steps while held
  float best = -1, bestSpeed = 0, bestRadius = 0, speedSum = 0, radiusSum = 0;
  std::deque<std::pair<float, float>> windowSpeedRadius;
  for (float t = 0; t < 150; t += kStep) {
    // The target rises slowly enough for each moment to count as nearly steady: 0.4 m/s over a 2 s
    // window. At the 150 s limit it is 35 m/s, which on 50 m would need about 2.5 g.
    const float target = 5 + kRamp * t;
    s.HoldSpeed(target);
    const engine::Vector3 p = s.Position();
    const auto [u, w] = local(p);
    const float radius = std::sqrt(u * u + w * w);
    // Pure pursuit of a point on the circle ahead (clockwise, the car turning right).
    const float speed = s.Speed();
    // Looks further ahead with speed to keep the steering calm: 14 m at 20 m/s, and no less than 6
    // m when slow. Dividing by the radius turns that arc into an angle.
    const float lookAhead = std::max(6.0f, 0.7f * speed);
    const float angle = std::atan2(w, u) - lookAhead / kCircleRadius;
    const float au = kCircleRadius * std::cos(angle), aw = kCircleRadius * std::sin(angle);
    const engine::Vector3 aim = centre + right0 * au + forward0 * aw;
    const engine::Vector3 forward = car->Owner().Forward();
    const float steer = SignedYaw(forward, aim - p);
    // Steers twice the angle to the aim point, as a share of full lock: 10 degrees off with a 40
    // degree lock gives 0.5.
    s.Control().horizontal = std::clamp(2 * steer / maxAngle, -1.0f, 1.0f);
    s.Step();
    if (s.Lost()) {
      out.notes.push_back(fmt::format("circle run: the car left the ground at {:.1f} s", t));
      break;
    }
    // The first 10 s are left out while the car gets going. After that, more than 6 m off the
    // circle ends the run, while 2 to 6 m off just empties the window, so the car may recover.
    if (t > 10 && std::fabs(radius - kCircleRadius) > kLost) break;
    if (t > 10 && std::fabs(radius - kCircleRadius) < kHeld) {
      // Lateral acceleration is v^2 / r with the radius really driven: 20 m/s at 50 m gives 8
      // m/s^2, about 0.82 g. Speed and radius both date from before this step, so they belong
      // together.
      window.push_back(speed * speed / radius);
      windowSpeedRadius.emplace_back(speed, radius);
      speedSum += speed;
      radiusSum += radius;
      // The two queues and the two sums must drop the same oldest step, or the averages would no
      // longer describe one stretch.
      if (static_cast<int>(window.size()) > kWindow) {
        speedSum -= windowSpeedRadius.front().first;
        radiusSum -= windowSpeedRadius.front().second;
        window.pop_front();
        windowSpeedRadius.pop_front();
      }
      // Just full windows of 100 steps compete, so a short spike cannot set the figure. The speed
      // and radius stored are the means of that same stretch.
      if (static_cast<int>(window.size()) == kWindow) {
        float sum = 0;
        for (float a : window) sum += a;
        if (sum / kWindow > best) {
          best = sum / kWindow;
          bestSpeed = speedSum / kWindow;
          bestRadius = radiusSum / kWindow;
        }
      }
    } else {
      // One step outside the tolerance discards the stretch, which keeps the window made of
      // consecutive steps.
      window.clear();
      windowSpeedRadius.clear();
      speedSum = radiusSum = 0;
    }
  }
  // Still -1 when no full window was held; the circle figures then stay NaN.
  if (best > 0) {
    out.lateralG = best / kGravity;
    out.circleSpeedKmh = bestSpeed * kMpsToKmh;
    out.circleRadius = bestRadius;
  }
  return true;
}

bool CarTestBench::RunHandBrakeTurn(CarBenchFigures& out) {
  Session s(course_);
  CarController* car = s.Car();
  if (!car) return false;
  int steady = 0;
  // Waits for 50 steps in a row, 1 s, within 0.3 m/s of the target. If that does not happen in 30
  // s, the turn starts at whatever speed the car has.
  for (float t = 0; t < 30 && steady < 50; t += kStep) {
    s.HoldSpeed(kDriftSpeed);
    s.Step();
    steady = std::fabs(s.Speed() - kDriftSpeed) < 0.3f ? steady + 1 : 0;
    if (s.Lost()) {
      out.notes.push_back("hand-brake run: the car left the ground before the turn");
      return true;
    }
  }
  BenchCarControl& c = s.Control();
  // Both pedals are cleared because HoldSpeed left its last values in the control. The car enters
  // the turn coasting, with the hand brake and full right steering alone.
  c.acceleration = 0;
  c.brakeReverse = 0;
  c.horizontal = 1;
  c.handBrake = true;
  float peak = 0;
  for (float t = 0; t < 4; t += kStep) {
    // After 1 s the hand brake and steering are let go. The remaining 3 s still count, since the
    // slide can peak after the release.
    if (t >= 1) {
      c.handBrake = false;
      c.horizontal = 0;
    }
    s.Step();
    if (s.Lost()) out.notes.push_back("hand-brake run: the car left the ground in the turn");
    if (s.Speed() < 2 || s.Lost()) break;  // no meaningful slide angle near a standstill
    // Absolute value, so a swing to the other side after the release can also set the peak.
    peak = std::max(peak, std::fabs(car->VelocityAngle()));
  }
  out.driftPeakAngle = peak;
  return true;
}

// --- output ----------------------------------------------------------------------------------------

namespace {
// NaN is tested before formatting, so units such as "km/h" do not follow a missing value.
// fmt::runtime is needed because the format arrives as a parameter, not as a compile-time
// constant.
std::string Figure(float v, const char* format) {
  return std::isnan(v) ? std::string("not reached") : fmt::format(fmt::runtime(format), v);
}
}  // namespace

std::string FormatCarBenchReport(const CarBenchFigures& f) {
  std::string s;
  s += fmt::format("0-100 km/h            {}\n", Figure(f.zeroTo100, "{:.2f} s"));
  s += fmt::format("top speed             {} (at {})\n", Figure(f.topSpeedKmh, "{:.1f} km/h"),
                   Figure(f.topSpeedTime, "{:.1f} s"));
  s += fmt::format("100-0 km/h braking    {} (mean {})\n", Figure(f.brakingDistance, "{:.1f} m"),
                   Figure(f.brakingDecelG, "{:.2f} g"));
  s += fmt::format("lateral on 50 m       {} at {}, radius {}\n", Figure(f.lateralG, "{:.2f} g"),
                   Figure(f.circleSpeedKmh, "{:.1f} km/h"), Figure(f.circleRadius, "{:.1f} m"));
  s += fmt::format("hand-brake drift      {}\n", Figure(f.driftPeakAngle, "{:.1f} deg"));
  // The shift count comes from the list itself, so a run without shifts prints 0 and no lines
  // under it.
  s += fmt::format("shifts ({}):\n", f.shifts.size());
  for (const CarBenchShift& shift : f.shifts)
    s += fmt::format("  {:6.2f} s  {:2d} -> {:2d}  at {:5.0f} rpm\n", shift.time, shift.from, shift.to,
                     shift.rpm);
  for (const std::string& note : f.notes) s += fmt::format("note: {}\n", note);
  return s;
}

// Figures, notes and shifts go out as '#' lines ahead of the trace. ReadPlotCsv skips such lines,
// so the first line it takes as the header is time,speed,rpm,gear. Anything added before that
// header needs the '#' too.
bool WriteCarBenchCsv(const CarBenchFigures& f, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    engine::log::Error("car bench: cannot write {}", path);
    return false;
  }
  auto line = [file](const std::string& text) { std::fputs(text.c_str(), file); };
  // A figure that was not reached becomes an empty field, unlike the report, which spells it out.
  auto value = [](float v) { return std::isnan(v) ? std::string() : fmt::format("{:.4f}", v); };
  line("# figure,value,unit\n");
  line(fmt::format("# zero_to_100,{},s\n", value(f.zeroTo100)));
  line(fmt::format("# top_speed,{},km/h\n", value(f.topSpeedKmh)));
  line(fmt::format("# top_speed_time,{},s\n", value(f.topSpeedTime)));
  line(fmt::format("# braking_100_0,{},m\n", value(f.brakingDistance)));
  line(fmt::format("# braking_decel,{},g\n", value(f.brakingDecelG)));
  line(fmt::format("# lateral_50m,{},g\n", value(f.lateralG)));
  line(fmt::format("# lateral_50m_speed,{},km/h\n", value(f.circleSpeedKmh)));
  line(fmt::format("# handbrake_drift_peak,{},deg\n", value(f.driftPeakAngle)));
  for (const std::string& note : f.notes) line(fmt::format("# note,{}\n", note));
  line("# shift,time,from,to,rpm\n");
  for (const CarBenchShift& s : f.shifts)
    line(fmt::format("# shift,{:.2f},{},{},{:.0f}\n", s.time, s.from, s.to, s.rpm));
  line("time,speed,rpm,gear\n");
  for (const CarBenchSample& s : f.trace)
    line(fmt::format("{:.2f},{:.3f},{:.1f},{}\n", s.time, s.speedKmh, s.rpm, s.gear));
  // Output is buffered, so a write error such as a full disk may first show when fclose flushes
  // the rest. Its result therefore decides what is returned.
  const bool ok = std::fclose(file) == 0;
  if (!ok) engine::log::Error("car bench: cannot write {}", path);
  return ok;
}

}  // namespace Zavrin
