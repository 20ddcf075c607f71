#include "effects/LightObject.h"

#include "engine/core/Time.h"
#include "foundation/MathExtentions.h"

namespace Zavrin {

void LightObject::InitDamageObject() {
  if (IsInited()) return;
  GlassDO::InitDamageObject();
}

void LightObject::TryInitSoftSwitch() {
  if (!IsSoftSwitch) return;
  InitDamageObject();
  engine::MeshRenderer* r = Renderer();
  if (!r) return;
  materialForSoftSwitch_ = OnLightMaterial;
  // The lit glass stays on for good; from now on only the glow moves.
  SetGlassMaterial(OnLightMaterial.Get());
  SetEmissionColor(lightIsOn_ ? engine::Color{Intensity, Intensity, Intensity, Intensity}
                              : engine::Color{0, 0, 0, 1});
}

void LightObject::OnStart() {
  lightIsOn_ = !EnableOnStart;
  Switch(EnableOnStart, true);
}

void LightObject::Switch() { Switch(!lightIsOn_, true); }

void LightObject::Switch(bool value, bool forceSwitch) {
  value = value && !IsDead();  // a broken lamp can only go dark
  if (value == lightIsOn_) return;
  lightIsOn_ = value;
  if (Renderer()) {
    if (IsSoftSwitch) {
      if (softSwitchTask_) StopTask(softSwitchTask_);
      softSwitchTask_ = {};
      if (materialForSoftSwitch_.Get()) softSwitchTask_ = StartTask(SoftSwitch(lightIsOn_, forceSwitch));
    } else if (!IsDead()) {
      HardSwitch();
    }
  } else {
    SetLightGOActive(lightIsOn_);
  }
}

void LightObject::HardSwitch() {
  SetGlassMaterial(lightIsOn_ ? OnLightMaterial.Get() : DefaultGlassMaterial());
  SetLightGOActive(lightIsOn_);
}

void LightObject::SetLightGOActive(bool active) {
  if (engine::Light* light = LightGO.Get()) light->SetEnabled(active);
}

void LightObject::SetEmissionColor(const engine::Color& color) {
  if (engine::MeshRenderer* r = Renderer()) r->SetEmissionScale(color);
}

engine::Task LightObject::SoftSwitch(bool value, bool forceSwitch) {
  const float intensity = Intensity;
  engine::Color start, target;
  float rate;
  if (value) {
    start = {0, 0, 0, intensity};
    target = {intensity, intensity, intensity, intensity};
    rate = OnSwitchSpeed;
  } else {
    // Fading out starts from plain white, not from the lit glow: the first frame drops at once.
    start = {1, 1, 1, 1};
    target = {0, 0, 0, 1};
    rate = OffSwitchSpeed;
    SetLightGOActive(false);
  }
  if (!forceSwitch) {
    float t = 0;
    while (t < 1) {
      const float k = MathExtentions::Clamp(t, 0, 1);
      SetEmissionColor({start.r + (target.r - start.r) * k, start.g + (target.g - start.g) * k,
                        start.b + (target.b - start.b) * k, start.a + (target.a - start.a) * k});
      t += rate * engine::Time::DeltaTime();
      co_await engine::NextFrame{};
    }
  }
  if (value) SetLightGOActive(true);
  SetEmissionColor(target);
  softSwitchTask_ = {};
}

void LightObject::DoDeath() {
  GlassDO::DoDeath();
  SetLightGOActive(false);
}

void LightObject::RestoreObject() {
  GlassDO::RestoreObject();
  // The glass restoration put the unlit glass back; a fading lamp lives on its lit material.
  if (engine::Material* lit = materialForSoftSwitch_.Get()) SetGlassMaterial(lit);
  if (lightIsOn_) SetLightGOActive(true);
}

}  // namespace Zavrin
