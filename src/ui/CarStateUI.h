#pragma once
#include <utility>
#include <vector>

#include "damage/DamageableObject.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/InitializePlayer.h"
#include "ui/RpmState.h"

namespace Zavrin {

// The dashboard of the player's car: speed and units, gear, tachometer needle and bar whose colour
// warns of the rev limiter, turbo needle, boost bar, hand-brake / ABS / traction-control lamps and a
// top-down damage diagram with an icon per wheel and one for the engine.
class CarStateUI : public InitializePlayer {
 public:
  float UpdateSpeedTime = 0;  // seconds between two refreshes of the speed text
  engine::Ref<engine::Text> CurrentSpeedText;
  engine::Ref<engine::Text> CurrentGearText;  // also takes the tachometer colour
  engine::Ref<engine::Text> MeasurementUnits;
  engine::Ref<engine::Image> GearCircleImage;  // takes the tachometer colour
  engine::Ref<engine::Image> ArrowImage;       // takes the tachometer colour
  engine::Ref<engine::RectTransform> ArrowRotateNode;
  float ZeroRpmArrowAngle = 0;
  float MaxRpmArrowAnle = 0;
  engine::Ref<engine::Image> FillTachometrImage;
  float ZeroRpmFill = 0;
  float MaxRpmFill = 0;
  engine::Color LowRpmColor = engine::Color::Clear();
  engine::Color MediumRpmColor = engine::Color::Clear();
  engine::Color HighRpmColor = engine::Color::Clear();
  float ChangeColorSpeed = 10;                    // 1/s
  engine::Ref<engine::SceneObject> TurboStateGO;  // shown only for cars with turbo
  engine::Ref<engine::RectTransform> TurboArrowNode;
  float ZeroTurboAngle = 0;
  float MaxTurboAngle = -90;
  engine::Ref<engine::SceneObject> BoostStateGO;  // shown only for cars with boost
  engine::Ref<engine::Image> BoostFillImage;
  float ZeroBoostFillAmount = 0;
  float MaxBoostFillAmount = 1;
  engine::Ref<engine::Image> ABSIcon;
  engine::Ref<engine::Image> TCSIcon;
  engine::Ref<engine::Image> HandbrakeIcon;
  engine::Ref<engine::Image> WheelImageRef;  // cloned once per wheel
  engine::Ref<engine::Image> EngineImage;
  engine::Color FullHPPartColor = engine::Color::Clear();
  engine::Color HightHPPartColor = engine::Color::Clear();
  engine::Color LowHPPartColor = engine::Color::Clear();
  engine::Color DeadPartColor = engine::Color::Clear();
  float MaxLocalDistanceBetweenWheels = 20;  // UI units from the diagram centre to the farthest wheel
  engine::Vector2 AnchorMinP1{1, 0.5f};
  engine::Vector2 AnchorMaxP1{1, 0.5f};
  engine::Vector2 AnchorPosP1{-20, 20};
  engine::Vector2 AnchorMinP2{1, 0};
  engine::Vector2 AnchorMaxP2{1, 0};
  engine::Vector2 AnchorPosP2{-20, 20};
  float SplitScreenLocalScaleMultiplier = 0.7f;

  static constexpr const char* NeutralGear = "N";
  static constexpr const char* RearGear = "R";

  // Run-time state.
  int CurrentGear = 0;  // the gear shown
  float UpdateSpeedTimer = 0;
  float RPMPercent = 0;  // smoothed engine speed as a fraction of the maximum
  RpmState CurrentRpmState = RpmState::Low;
  engine::TaskHandle SetColorCoroutine;  // the running colour fade
  std::vector<engine::Ref<engine::Image>> WheelImages;
  // Every health callback subscribed, by part, so they all go when the car does.
  std::vector<std::pair<engine::Ref<DamageableObject>, engine::EventHandle>> ActionsDict;

  void OnCreate() override;
  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;
  void PerFrame() override;
  void OnDestroy() override;

  // Colours `image` by the part's health.
  void OnChangeHealthPart(const DamageableObject& part, engine::Image& image) const;
  engine::Task DoSetColor(engine::Color targetColor);

  static void Describe(engine::TypeBuilder<CarStateUI>& t);

 private:
  void RemoveHealthCallbacks();
  void AddHealthCallback(DamageableObject& part, engine::Image& image);
  void UpdateSpeed(float dt);
  void UpdateGear(const CarController& car);
  void UpdateTachometer(const CarController& car, float dt);
  void UpdateIcons(const CarController& car, float dt);
  void SetGearText(const char* text);

  char number_[16] = {};
};

}  // namespace Zavrin
