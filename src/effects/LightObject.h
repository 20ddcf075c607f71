#pragma once
#include "damage/GlassDO.h"
#include "effects/CarLightType.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace Zavrin {

// One lamp of a car: a glass part that lights up, either at once (the lit material swapped in) or
// fading its glow, and that goes dark when broken.
class LightObject : public GlassDO {
 public:
  Zavrin::CarLightType CarLightType = Zavrin::CarLightType::Main;
  engine::Ref<engine::Light> LightGO;             // the lamp's emitter, on while lit
  engine::Ref<engine::Material> OnLightMaterial;  // the lit lamp glass
  bool IsSoftSwitch = false;                      // fade the glow instead of swapping materials
  float OnSwitchSpeed = 10;                       // fade-in rate, 1/s
  float OffSwitchSpeed = 2;                       // fade-out rate, 1/s
  float Intensity = 2;                            // glow when lit
  bool EnableOnStart = false;

  bool LightIsOn() const { return lightIsOn_; }
  engine::Material* MaterialForSoftSwitch() const { return materialForSoftSwitch_.Get(); }
  bool IsFading() const { return static_cast<bool>(softSwitchTask_); }

  void OnStart() override;
  void Switch();  // toggles at once
  void Switch(bool value, bool forceSwitch);
  void TryInitSoftSwitch();

  void InitDamageObject() override;
  void DoDeath() override;
  void RestoreObject() override;

  static void Describe(engine::TypeBuilder<LightObject>& t) {
    t.Field("CarLightType", &LightObject::CarLightType)
        .Field("LightGO", &LightObject::LightGO)
        .Field("OnLightMaterial", &LightObject::OnLightMaterial)
        .Field("IsSoftSwitch", &LightObject::IsSoftSwitch)
        .Field("OnSwitchSpeed", &LightObject::OnSwitchSpeed)
        .Field("OffSwitchSpeed", &LightObject::OffSwitchSpeed)
        .Field("Intensity", &LightObject::Intensity)
        .Field("EnableOnStart", &LightObject::EnableOnStart);
  }

 private:
  void HardSwitch();
  void SetLightGOActive(bool active);
  // The glow goes through the renderer's emission scale: the lit material keeps its lens colour and
  // no material is copied while it fades.
  void SetEmissionColor(const engine::Color& color);
  engine::Task SoftSwitch(bool value, bool forceSwitch);

  bool lightIsOn_ = false;
  engine::Ref<engine::Material> materialForSoftSwitch_;
  engine::TaskHandle softSwitchTask_;
};

}  // namespace Zavrin
