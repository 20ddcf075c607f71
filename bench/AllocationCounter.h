#pragma once
// Counts heap allocations made through operator new while a scope lives, so every benchmark can
// report its allocations per iteration as the counter "allocs". Bullet allocates through its own
// allocator (malloc), counted apart: a scope that asks for it reports "bulletAllocs" too.
#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

uint64_t AllocationCount();
uint64_t BulletAllocationCount();

class AllocationScope {
 public:
  explicit AllocationScope(bool bullet = false)
      : start_(AllocationCount()), bulletStart_(BulletAllocationCount()), bullet_(bullet) {}
  // Allocations per iteration, divided by `per` when one iteration covers several units of work.
  void Report(benchmark::State& state, int per = 1) const {
    const double n = static_cast<double>(AllocationCount() - start_);
    const double iterations = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["allocs"] = n / iterations / per;
    if (bullet_)
      state.counters["bulletAllocs"] =
          static_cast<double>(BulletAllocationCount() - bulletStart_) / iterations / per;
  }

 private:
  uint64_t start_;
  uint64_t bulletStart_;
  bool bullet_;
};

}  // namespace bench
