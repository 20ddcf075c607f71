/*
 * Judges samples that the caller feeds in and keeps the first fault as text with its time. Car
 * samples are tested for broken numbers, for falling and for lack of progress; heap samples for
 * growth after the warm-up. The checks share one fault slot: once it is filled they all return
 * false, so the caller can stop at the first false.
 */
#include "tools/SoakMonitor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Zavrin {

namespace {

bool Finite(const engine::Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Show(const engine::Vector3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

double MiB(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

std::string SoakFault::Describe() const {
  if (car.empty()) return fmt::format("at {:.2f} s: {}", time, what);
  return fmt::format("{} at {:.2f} s: {}", car, time, what);
}

int SoakMonitor::AddCar(const std::string& name) {
  // The -1 marks a car without a sample. Cars are not removed, so an index stays valid for the
  // monitor's life.
  cars_.push_back({name, -1, 0});
  return static_cast<int>(cars_.size()) - 1;
}

bool SoakMonitor::Fail(const std::string& car, double time, std::string what) {
  // A later fault does not replace the first. The constant false lets a check report and return in
  // one statement.
  if (!fault_) fault_ = SoakFault{car, time, std::move(what)};
  return false;
}

bool SoakMonitor::CheckCar(int index, double time, const engine::Vector3& position,
                           const engine::Vector3& velocity, float rpm, float progress) {
  if (fault_) return false;
  Car& car = cars_[static_cast<size_t>(index)];
  // The finite tests come first because a comparison with NaN is false, so a NaN height would pass
  // the height test below.
  if (!Finite(position)) return Fail(car.name, time, "position is not finite " + Show(position));
  if (!Finite(velocity)) return Fail(car.name, time, "velocity is not finite " + Show(velocity));
  if (!std::isfinite(rpm)) return Fail(car.name, time, fmt::format("RPM is not finite ({})", rpm));
  if (position.y < limits_.belowY)
    return Fail(car.name, time,
                fmt::format("below the track: height {:.2f} m under {:.2f} m", position.y, limits_.belowY));
  // The first sample, or enough progress, restarts the window. With limits of 10 m and 30 s, a car
  // at 100 m at 5 s that is at 109 m at 35.5 s is stuck; reaching 110 m at 20 s would have
  // restarted the window there. Reversing gives a negative difference and does not count.
  if (car.sinceTime < 0 || progress - car.sinceProgress >= limits_.stuckMetres) {
    car.sinceTime = time;
    car.sinceProgress = progress;
  } else if (time - car.sinceTime > limits_.stuckSeconds) {
    return Fail(
        car.name, time,
        fmt::format("stuck: {:.1f} m along the path in {:.1f} s, since {:.2f} s at {}",
                    progress - car.sinceProgress, time - car.sinceTime, car.sinceTime, Show(position)));
  }
  return true;
}

bool SoakMonitor::CheckVertices(int index, double time, const std::vector<engine::Vector3>& vertices) {
  if (fault_) return false;
  for (size_t i = 0; i < vertices.size(); ++i)
    if (!Finite(vertices[i]))
      return Fail(cars_[static_cast<size_t>(index)].name, time,
                  fmt::format("vertex {} is not finite {}", i, Show(vertices[i])));
  return true;
}

bool SoakMonitor::SampleHeap(double time, size_t bytes) {
  // Updated ahead of the early returns, so the last and peak figures also cover the warm-up and
  // samples after a fault.
  heapLast_ = bytes;
  heapPeak_ = std::max(heapPeak_, bytes);
  if (fault_) return false;
  if (time < limits_.warmupSeconds) return true;
  if (heapAfterWarmup_.empty()) heapAtWarmup_ = bytes;
  heapAfterWarmup_.push_back(bytes);
  heapTimes_.push_back(time);
  const size_t n = heapAfterWarmup_.size();
  if (n < 4) return true;
  // The newest sample is compared with the peak of the first n / 2. For 10, 12, 12 and 14 MiB that
  // peak is 12, and 14 exceeds it by more than a slack of 1 MiB, so the check fails.
  const size_t earlier = *std::max_element(heapAfterWarmup_.begin(), heapAfterWarmup_.begin() + n / 2);
  if (bytes > earlier + limits_.heapSlackBytes)
    return Fail(
        {}, time,
        fmt::format("the heap keeps growing: {:.2f} MiB in use, {:.2f} MiB at most between {:.0f} s "
                    "and {:.0f} s, {:.2f} MiB at the warm-up's end",
                    MiB(bytes), MiB(earlier), heapTimes_.front(), heapTimes_[n / 2 - 1], MiB(heapAtWarmup_)));
  return true;
}

}  // namespace Zavrin
