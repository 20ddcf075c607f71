/*
 * Loads a scene, builds a field of the wanted size, drives the runtime as fast as it will go and
 * gathers figures for a pass or fail report. RunSoak owns the runtime and the monitor, and
 * registers a SoakWatch whose hook runs after each physics step to pass car states, mesh vertices
 * and memory samples to the monitor. The loop stops at the first fault or when the race clock
 * reaches the requested time. Car index i means the same car in the field, the standings, the
 * monitor and the trace, so these must be filled in one order.
 */
#include "bootstrap/Soak.h"

#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/AIPath.h"
#include "ai/BaseAIControl.h"
#include "ai/RaceAIControl.h"
#include "ai/RaceStandings.h"
#include "bootstrap/GameSession.h"
#include "damage/VehicleDamageController.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "vehicles/CarController.h"

namespace Zavrin {

// Adds the bytes in use in malloc's arenas to those in blocks mapped directly with mmap, which the
// first figure leaves out.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The second number in statm is the resident set in pages, hence the multiplication by the page
// size. Returns 0 when the figure can't be read.
size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
  std::fclose(f);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

namespace {

constexpr float kSlotSpacing = 8.5f;  // metres between grid rows, as the scene's own grid
constexpr float kSlotSide = 3.0f;     // metres either side of the racing line
constexpr double kHeapSampleSeconds = 10;
constexpr double kVertexCheckSeconds = 1;

// Distance along the path of its point nearest to a position.
float NearestDistance(const AIPath& path, const engine::Vector3& p) {
  float best = 1e30f, at = 0;
  for (size_t i = 0; i < path.Points.size() && i < path.Distances.size(); ++i) {
    const engine::Vector3 d = path.Points[i] - p;
    const float d2 = d.x * d.x + d.z * d.z;
    if (d2 < best) {
      best = d2;
      at = path.Distances[i];
    }
  }
  return at;
}

// Every car's state after each step into the monitor and, when asked, into the trace.
class SoakWatch : public engine::RuntimeSystem {
 public:
  // AddCar is called in field order, which gives the monitor the indices that later checks use. A
  // car without a damage controller still gets a null entry, so damage_ stays aligned with cars_.
  SoakWatch(SoakMonitor& monitor, RaceStandings& standings, std::vector<CarController*>& cars,
            std::FILE* trace)
      : monitor_(monitor), standings_(standings), cars_(cars), trace_(trace) {
    damage_.reserve(cars.size());
    for (CarController* car : cars) {
      monitor_.AddCar(car->Owner().Name());
      damage_.push_back(car->GetComponent<VehicleDamageController>());
    }
    if (trace_) row_.resize(cars.size() * 7);
  }

  // Steps before the race is running are neither counted nor traced. Progress is read by car
  // index, so the standings must keep the order in which RunSoak filled their Cars list.
  void AfterPhysicsStep(float /*step*/) override {
    if (!standings_.Running()) return;
    ++steps;
    const double time = standings_.RaceTime();
    const auto& all = standings_.Standings();
    for (size_t i = 0; i < cars_.size(); ++i) {
      CarController& car = *cars_[i];
      engine::RigidBody* rb = car.RB();
      // A car without a rigid body is still checked, by its object's position and with zero
      // velocity.
      const engine::Vector3 position = rb ? rb->Position() : car.Owner().Position();
      const engine::Vector3 velocity = rb ? rb->Velocity() : engine::Vector3::Zero();
      monitor_.CheckCar(static_cast<int>(i), time, position, velocity, car.EngineRPM(), all[i].Progress);
      if (trace_) {
        const engine::Quaternion r = car.Owner().Rotation();
        float* row = row_.data() + 7 * i;
        row[0] = position.x, row[1] = position.y, row[2] = position.z;
        row[3] = r.x, row[4] = r.y, row[5] = r.z, row[6] = r.w;
      }
    }
    // One fixed-size row per step, seven floats a car: 16 cars make 112 floats, or 448 bytes.
    if (trace_) std::fwrite(row_.data(), sizeof(float), row_.size(), trace_);
    // Scanning the vertices is too much for each step, so it goes by race time: a check at 3.5 s
    // puts the next at the first step from 4.5 s on.
    if (time >= nextVertexCheck_) {
      nextVertexCheck_ = time + kVertexCheckSeconds;
      CheckVertices(time);
    }
    if (time >= nextHeapSample_) {
      nextHeapSample_ = time + kHeapSampleSeconds;
      monitor_.SampleHeap(time, HeapInUse());
      rssPeak = std::max(rssPeak, ResidentBytes());
    }
  }

  void CheckVertices(double time) {
    for (size_t i = 0; i < damage_.size(); ++i) {
      if (!damage_[i]) continue;
      for (const DamageMeshData& mesh : damage_[i]->DamageableMeshes)
        monitor_.CheckVertices(static_cast<int>(i), time, mesh.Verts);
    }
  }

  // Follows the last step's row in the trace, so two runs that dented differently also differ in
  // the file.
  void WriteVertices() {
    if (!trace_) return;
    for (VehicleDamageController* damage : damage_) {
      if (!damage) continue;
      for (const DamageMeshData& mesh : damage->DamageableMeshes)
        std::fwrite(mesh.Verts.data(), sizeof(engine::Vector3), mesh.Verts.size(), trace_);
    }
  }

  long steps = 0;
  size_t rssPeak = 0;

 private:
  SoakMonitor& monitor_;
  RaceStandings& standings_;
  std::vector<CarController*>& cars_;
  std::vector<VehicleDamageController*> damage_;
  std::FILE* trace_;
  std::vector<float> row_;
  double nextVertexCheck_ = 0;
  double nextHeapSample_ = 0;
};

}  // namespace

SoakSummary RunSoak(const SoakOptions& options) {
  SoakSummary summary;
  // Taken before the assets and the scene are loaded, so the growth from start to end includes
  // them; the warm-up figure is the one to compare for steady growth.
  summary.heapStart = HeapInUse();
  summary.rssStart = ResidentBytes();
  engine::FileAssetStore files(options.assetsRoot);
  engine::ScopedAssetStore assetScope(files);
  engine::Runtime runtime;
  // Seeded before the scene loads, so that draws made while loading also depend on the seed.
  engine::Random::Simulation().Seed(options.seed);
  if (!LoadSceneFile(options.scene, runtime, files, summary.error)) return summary;
  runtime.MarkLevelLoaded();
  auto* standings = runtime.FindObjectOfType<RaceStandings>();
  AIPath* path = AIPath::FirstPath();
  if (!standings || !path || path->Length() <= 0) {
    summary.error = options.scene + " has no RaceStandings and path to race on";
    return summary;
  }

  // The field first, in the scene's order, then the parked cars onto new rows behind the grid.
  std::vector<CarController*> all, field, parked;
  runtime.ActiveScene().FindObjectsOfType(all);
  // rfind with position 0 matches only at the start of the name, so this is a prefix test.
  for (CarController* car : all)
    (car->Owner().Name().rfind("Parked ", 0) == 0 ? parked : field).push_back(car);
  const size_t wanted = static_cast<size_t>(std::max(options.cars, 1));
  if (field.size() + parked.size() < wanted) {
    summary.error =
        fmt::format("{} holds {} cars, not {}", options.scene, field.size() + parked.size(), wanted);
    return summary;
  }
  // Surplus cars are dropped from the end: with 6 in the field and 4 wanted, the last two are
  // switched off.
  if (field.size() > wanted) {
    for (size_t i = wanted; i < field.size(); ++i) field[i]->Owner().SetActive(false);
    field.resize(wanted);
  }
  float back = 1e30f;  // path distance of the last grid row, behind the line
  const float length = path->Length();
  for (CarController* car : field) {
    float d = NearestDistance(*path, car->Owner().Position());
    // Cars in the second half of the lap count as behind the line, with negative distances. On a
    // 1000 m path a car at 990 becomes -10, which is less than one at 5 and so marks the last row.
    if (d > length * 0.5f) d -= length;
    back = std::min(back, d);
  }
  for (size_t i = 0; i < parked.size(); ++i) {
    CarController* car = parked[i];
    if (field.size() >= wanted) {
      car->Owner().SetActive(false);
      continue;
    }
    // Each parked car gets a row of its own, on alternating sides. With back at -10 on a 1000 m
    // path, row 1 lies at -18.5, which wraps to 981.5.
    const int row = static_cast<int>(i) + 1;
    float d = back - kSlotSpacing * static_cast<float>(row);
    if (d < 0) d += length;
    const RoutePoint point = path->GetRoutePoint(d);
    const engine::Vector3 right{point.Direction.z, 0, -point.Direction.x};
    const float side = (row % 2 == 1) ? -kSlotSide : kSlotSide;
    engine::Vector3 at = point.Position + right * side;
    // Keeps the height the car was parked at; the path supplies only the horizontal place.
    at.y = car->Owner().Position().y;
    // The angle is measured from +z towards +x, in degrees: a direction of (1, 0, 0) gives 90.
    const float heading = std::atan2(point.Direction.x, point.Direction.z) * 57.29578f;
    car->Owner().SetPositionAndRotation(at, engine::Quaternion::AngleAxis(heading, engine::Vector3::Up()));
    field.push_back(car);
  }

  standings->Laps = 1000000;  // nobody finishes: the run ends on time
  standings->Cars.clear();
  int resets = 0;
  for (CarController* car : field) {
    // Only cars with no computer driver get one; those the scene already gave a driver keep it.
    if (!car->GetComponent<BaseAIControl>()) car->Owner().AddComponent<RaceAIControl>();
    standings->Cars.emplace_back(car);
    car->AfterResetVehicleAction.Add([&resets] { ++resets; });
  }
  summary.cars = static_cast<int>(field.size());

  std::FILE* trace = nullptr;
  if (!options.tracePath.empty()) {
    trace = std::fopen(options.tracePath.c_str(), "wb");
    if (!trace) {
      summary.error = "cannot write " + options.tracePath;
      return summary;
    }
  }
  const double seconds = options.minutes * 60;
  SoakLimits limits;
  // By default 30 minutes give 1800 / 5 = 360 s, capped at 120, while 5 minutes give 60 s.
  limits.warmupSeconds = options.warmupSeconds >= 0 ? options.warmupSeconds : std::min(120.0, seconds / 5);
  float lowest = 1e30f;
  for (const engine::Vector3& p : path->Points) lowest = std::min(lowest, p.y);
  // A car must drop clearly below the lowest point of the path before its height counts as a fall
  // out of the world.
  limits.belowY = lowest - 5;
  SoakMonitor monitor(limits);
  SoakWatch watch(monitor, *standings, field, trace);
  // The runtime is handed a pointer to a local, so the watch has to be removed again before it
  // goes out of scope.
  runtime.AddSystem(&watch);

  const double step = engine::Time::FixedDeltaTime();
  const int perFrame = runtime.MaxStepsPerFrame();
  const auto wallStart = std::chrono::steady_clock::now();
  runtime.Frame(step);  // the start: drivers and standings take their places
  bool warm = false;
  while (monitor.Ok() && standings->RaceTime() < seconds) {
    // Asks for as many fixed steps as the runtime allows in one frame, so simulated time isn't
    // tied to the wall clock.
    runtime.Frame(step * perFrame);
    // Sampled once, on the first frame past the warm-up. A run that faults earlier leaves both
    // figures at 0.
    if (!warm && standings->RaceTime() >= limits.warmupSeconds) {
      warm = true;
      summary.heapWarmup = HeapInUse();
      summary.rssWarmup = ResidentBytes();
    }
  }
  summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // One last check before the fault is read below, as up to a second of dents may have come since
  // the previous one.
  watch.CheckVertices(standings->RaceTime());
  watch.WriteVertices();
  runtime.RemoveSystem(&watch);
  // Writes are buffered, so a full disk may show only at the close; the error then makes the run
  // count as not passed.
  if (trace && std::fclose(trace) != 0) summary.error = "cannot write " + options.tracePath;

  summary.fault = monitor.Fault();
  summary.simulatedSeconds = standings->RaceTime();
  summary.steps = watch.steps;
  summary.resets = resets;
  for (const RaceStandings::Standing& s : standings->Standings()) summary.laps += s.LapsDone;
  for (CarController* car : field)
    if (auto* damage = car->GetComponent<VehicleDamageController>()) summary.crashes += damage->bonus;
  // Read while the scene is still loaded, so this is the memory of a live race and not what
  // remains after teardown.
  summary.heapEnd = HeapInUse();
  summary.rssEnd = ResidentBytes();
  summary.heapPeak = std::max(monitor.HeapPeak(), summary.heapEnd);
  // The watch samples every ten simulated seconds, so a brief spike between samples doesn't show
  // here.
  summary.rssPeak = std::max({watch.rssPeak, summary.rssEnd, summary.rssWarmup});
  return summary;
}

// An error replaces the whole report, even when the race itself ran. The speed is a ratio of
// seconds, which equals the ratio of minutes: 1800 simulated seconds in 60 real ones print as
// 30.0.
std::string FormatSoakSummary(const SoakSummary& s) {
  if (!s.error.empty()) return fmt::format("soak: {}\n", s.error);
  const auto mib = [](size_t b) { return static_cast<double>(b) / (1024.0 * 1024.0); };
  std::string out;
  out += fmt::format(
      "{} cars, {:.1f} simulated minutes ({} steps) in {:.1f} s: {:.1f} simulated minutes per "
      "wall minute\n",
      s.cars, s.simulatedSeconds / 60, s.steps, s.wallSeconds,
      s.wallSeconds > 0 ? s.simulatedSeconds / s.wallSeconds : 0.0);
  out += fmt::format("{} laps, {} crashes, {} resets\n", s.laps, s.crashes, s.resets);
  out +=
      fmt::format("heap in use: {:.1f} MiB at start, {:.1f} after warm-up, {:.1f} peak, {:.1f} at the end\n",
                  mib(s.heapStart), mib(s.heapWarmup), mib(s.heapPeak), mib(s.heapEnd));
  out += fmt::format("resident: {:.1f} MiB at start, {:.1f} after warm-up, {:.1f} peak, {:.1f} at the end\n",
                     mib(s.rssStart), mib(s.rssWarmup), mib(s.rssPeak), mib(s.rssEnd));
  out += s.fault ? fmt::format("FAILED: {}\n", s.fault->Describe()) : std::string("passed\n");
  return out;
}

}  // namespace Zavrin
