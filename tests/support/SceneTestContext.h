#pragma once
// The shared fixture of component tests: a runtime with its scene, a manual clock, an in-memory
// asset store and a captured log. Tests build a tiny scene in code, advance the loop by explicit
// steps and assert what a player or another component would observe.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace test {

class SceneTestContext {
 public:
  SceneTestContext() : assetScope_(assets) {}

  engine::Scene& Scene() { return runtime.ActiveScene(); }

  engine::SceneObject* Create(std::string name, engine::SceneObject* parent = nullptr) {
    return Scene().CreateObject(std::move(name), parent);
  }
  template <typename T>
  T* Add(std::string name, engine::SceneObject* parent = nullptr) {
    return Create(std::move(name), parent)->AddComponent<T>();
  }

  // One frame of `seconds` of real time.
  void Frame(double seconds) { runtime.Frame(seconds); }
  // `n` frames of exactly one fixed step each (one physics step per frame at time scale 1).
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) runtime.Frame(engine::Time::FixedDeltaTime());
  }
  // Simulated seconds in fixed-step frames.
  void Simulate(double seconds) {
    const double step = engine::Time::FixedDeltaTime();
    const int n = static_cast<int>(seconds / step + 0.5);
    Step(n);
  }

  engine::LogCapture log;  // first: captures everything the runtime says, to the end
  engine::MemoryAssetStore assets;
  engine::Runtime runtime;

 private:
  engine::ScopedAssetStore assetScope_;
};

}  // namespace test
