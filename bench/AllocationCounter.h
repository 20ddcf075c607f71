#pragma once
// Counts heap allocations made through operator new while a scope lives, so every benchmark can
// report its allocations per iteration as the counter "allocs".
#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

uint64_t AllocationCount();

class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  // Allocations per iteration, divided by `per` when one iteration covers several units of work.
  void Report(benchmark::State& state, int per = 1) const {
    const double n = static_cast<double>(AllocationCount() - start_);
    const double iterations = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["allocs"] = n / iterations / per;
  }

 private:
  uint64_t start_;
};

}  // namespace bench
