#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Slider.h"

// The settings panel: the master volume slider, kept in "volume", and the way back to the main menu.
class SoundControl : public engine::Component {
 public:
  engine::Ref<engine::Slider> sliderSound;  // 0..1
  engine::Ref<engine::SceneObject> slider;  // the panel holding it
  bool isOpen = false;

  void OnCreate() override;
  void PerFrame() override;

  // Loads the main menu at the next frame, without a loading screen.
  void Menu();
  // Opens or closes the settings panel.
  void Settings();

  static void Describe(engine::TypeBuilder<SoundControl>& t) {
    t.Field("sliderSound", &SoundControl::sliderSound)
        .Field("slider", &SoundControl::slider)
        .Field("isOpen", &SoundControl::isOpen);
  }

 private:
  float volume_ = 1;  // what the store and the mixer hold
  bool menuRequested_ = false;
};
