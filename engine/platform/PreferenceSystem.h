#pragma once
// Keeps the player's preference store on disk: batched writes every frame (at most every half second
// of real time), and a flush on focus loss, before a scene change and at quit.
#include "engine/core/RuntimeSystem.h"
#include "engine/platform/PreferenceStore.h"

namespace engine {

class PreferenceSystem : public RuntimeSystem {
 public:
  explicit PreferenceSystem(PreferenceStore& store) : store_(store) {}
  ~PreferenceSystem() override { store_.Flush(); }

  void BeginFrame() override;
  void ApplicationFocus(bool focused) override {
    if (!focused) store_.Flush();
  }
  void SceneUnloading(Scene&) override { store_.Flush(); }

 private:
  PreferenceStore& store_;
};

}  // namespace engine
