#pragma once
// The checks of a long headless run, fed from outside so they can be tried on made-up values: a
// car's state every physics step, its dented vertices now and then, the heap in use now and then.
// The first fault found is kept with the car, the time and the value, and the run ends there.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace Zavrin {

struct SoakLimits {
  float belowY = -20;          // a car under this height has fallen through the track
  double stuckSeconds = 30;    // longer than any recovery takes (wait, reverse, wait, reset)
  float stuckMetres = 10;      // progress along the path that counts as moving on
  double warmupSeconds = 120;  // pools and caches fill; the heap is judged after this
  size_t heapSlackBytes = 1 << 20;
};

struct SoakFault {
  std::string car;  // empty for the heap
  double time = 0;  // race seconds
  std::string what;
  std::string Describe() const;
};

class SoakMonitor {
 public:
  explicit SoakMonitor(const SoakLimits& limits) : limits_(limits) {}

  // Returns the car's index for the calls below.
  int AddCar(const std::string& name);
  // False once a fault is kept.
  bool CheckCar(int car, double time, const engine::Vector3& position, const engine::Vector3& velocity,
                float rpm, float progress);
  bool CheckVertices(int car, double time, const std::vector<engine::Vector3>& vertices);
  // The heap's bytes in use. After the warm-up, the peak of the later half of the samples may not
  // pass the peak of the earlier half by more than the slack: a pool that fills levels off, a leak
  // does not.
  bool SampleHeap(double time, size_t bytes);

  const std::optional<SoakFault>& Fault() const { return fault_; }
  bool Ok() const { return !fault_; }

  size_t HeapAtWarmup() const { return heapAtWarmup_; }
  size_t HeapPeak() const { return heapPeak_; }
  size_t HeapLast() const { return heapLast_; }
  size_t Cars() const { return cars_.size(); }

 private:
  struct Car {
    std::string name;
    double sinceTime = -1;  // when it last moved on by stuckMetres
    float sinceProgress = 0;
  };
  bool Fail(const std::string& car, double time, std::string what);

  SoakLimits limits_;
  std::vector<Car> cars_;
  std::vector<size_t> heapAfterWarmup_;
  std::vector<double> heapTimes_;
  size_t heapAtWarmup_ = 0, heapPeak_ = 0, heapLast_ = 0;
  std::optional<SoakFault> fault_;
};

}  // namespace Zavrin
