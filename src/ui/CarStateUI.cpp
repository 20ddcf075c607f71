/*
 * Keeps a player's dashboard in step with one vehicle. Initialize binds it: it shows the gauges
 * the car has, builds a damage diagram with an icon per wheel and subscribes to the parts' health.
 * After that PerFrame polls speed, gear, revs, turbo, boost and lamps, while damage colours change
 * by callback. Text and the rev colour are rewritten only on a timer or a change, the colour by a
 * task that fades over several frames. Uninitialize undoes the subscriptions and the cloned icons.
 */
#include "ui/CarStateUI.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "foundation/B.h"
#include "foundation/GameSettings.h"
#include "game/GameController.h"
#include "vehicles/CarController.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

namespace {

void SetAlpha(engine::Image* image, float alpha) {
  if (!image) return;
  image->color.a = alpha;
}

// Towards 1 at once while the lamp's condition holds, else back to 0 by at most `step`.
void FadeIcon(engine::Image* image, bool on, float step) {
  if (!image) return;
  float& a = image->color.a;
  a = on ? 1.0f : engine::Mathf::MoveTowards(a, 0.0f, step);
}

}  // namespace

void CarStateUI::Describe(engine::TypeBuilder<CarStateUI>& t) {
  t.Field("UpdateSpeedTime", &CarStateUI::UpdateSpeedTime)
      .Field("CurrentSpeedText", &CarStateUI::CurrentSpeedText)
      .Field("CurrentGearText", &CarStateUI::CurrentGearText)
      .Field("MeasurementUnits", &CarStateUI::MeasurementUnits)
      .Field("GearCircleImage", &CarStateUI::GearCircleImage)
      .Field("ArrowImage", &CarStateUI::ArrowImage)
      .Field("ArrowRotateNode", &CarStateUI::ArrowRotateNode)
      .Field("ZeroRpmArrowAngle", &CarStateUI::ZeroRpmArrowAngle)
      .Field("MaxRpmArrowAnle", &CarStateUI::MaxRpmArrowAnle)
      .Field("FillTachometrImage", &CarStateUI::FillTachometrImage)
      .Field("ZeroRpmFill", &CarStateUI::ZeroRpmFill)
      .Field("MaxRpmFill", &CarStateUI::MaxRpmFill)
      .Field("LowRpmColor", &CarStateUI::LowRpmColor)
      .Field("MediumRpmColor", &CarStateUI::MediumRpmColor)
      .Field("HighRpmColor", &CarStateUI::HighRpmColor)
      .Field("ChangeColorSpeed", &CarStateUI::ChangeColorSpeed)
      .Field("TurboStateGO", &CarStateUI::TurboStateGO)
      .Field("TurboArrowNode", &CarStateUI::TurboArrowNode)
      .Field("ZeroTurboAngle", &CarStateUI::ZeroTurboAngle)
      .Field("MaxTurboAngle", &CarStateUI::MaxTurboAngle)
      .Field("BoostStateGO", &CarStateUI::BoostStateGO)
      .Field("BoostFillImage", &CarStateUI::BoostFillImage)
      .Field("ZeroBoostFillAmount", &CarStateUI::ZeroBoostFillAmount)
      .Field("MaxBoostFillAmount", &CarStateUI::MaxBoostFillAmount)
      .Field("ABSIcon", &CarStateUI::ABSIcon)
      .Field("TCSIcon", &CarStateUI::TCSIcon)
      .Field("HandbrakeIcon", &CarStateUI::HandbrakeIcon)
      .Field("WheelImageRef", &CarStateUI::WheelImageRef)
      .Field("EngineImage", &CarStateUI::EngineImage)
      .Field("FullHPPartColor", &CarStateUI::FullHPPartColor)
      .Field("HightHPPartColor", &CarStateUI::HightHPPartColor)
      .Field("LowHPPartColor", &CarStateUI::LowHPPartColor)
      .Field("DeadPartColor", &CarStateUI::DeadPartColor)
      .Field("MaxLocalDistanceBetweenWheels", &CarStateUI::MaxLocalDistanceBetweenWheels)
      .Field("AnchorMinP1", &CarStateUI::AnchorMinP1)
      .Field("AnchorMaxP1", &CarStateUI::AnchorMaxP1)
      .Field("AnchorPosP1", &CarStateUI::AnchorPosP1)
      .Field("AnchorMinP2", &CarStateUI::AnchorMinP2)
      .Field("AnchorMaxP2", &CarStateUI::AnchorMaxP2)
      .Field("AnchorPosP2", &CarStateUI::AnchorPosP2)
      .Field("SplitScreenLocalScaleMultiplier", &CarStateUI::SplitScreenLocalScaleMultiplier);
}

void CarStateUI::OnCreate() {
  // The gauges every dashboard template is meant to have; a template without one still runs, with
  // that gauge blank, and says so once.
  std::string missing;
  // Gathers the names of unset fields into one comma-separated list, so that a single message
  // reports them together.
  auto need = [&missing](bool set, const char* field) {
    if (set) return;
    if (!missing.empty()) missing += ", ";
    missing += field;
  };
  need(static_cast<bool>(CurrentSpeedText), "CurrentSpeedText");
  need(static_cast<bool>(CurrentGearText), "CurrentGearText");
  need(static_cast<bool>(ArrowRotateNode), "ArrowRotateNode");
  need(static_cast<bool>(FillTachometrImage), "FillTachometrImage");
  need(static_cast<bool>(WheelImageRef), "WheelImageRef");
  if (!missing.empty())
    engine::log::Error("[{}] CarStateUI without {}: those gauges stay blank", Owner().Name(), missing);
  if (!MeasurementUnits) return;
  const GameSettings* settings = B::GameSettings();
  // Without settings the label falls back to kmh.
  const bool miles = settings && settings->EnumMeasurementSystem == MeasurementSystem::Mile;
  MeasurementUnits->text = miles ? "mph" : "kmh";
}

void CarStateUI::AddHealthCallback(DamageableObject& part, engine::Image& image) {
  // The callback holds references that it tests on each call, since the part or the icon may be
  // destroyed before the other.
  engine::Ref<DamageableObject> partRef(&part);
  engine::Ref<engine::Image> imageRef(&image);
  auto colour = [this, partRef, imageRef](float) {
    if (partRef && imageRef) OnChangeHealthPart(*partRef, *imageRef);
  };
  // Paints the icon once now, because the event reports only later changes. The event's number is
  // ignored; the colour comes from the part's current health.
  colour(0);
  ActionsDict.emplace_back(partRef, part.OnChangeHealthAction.Add(colour));
}

void CarStateUI::RemoveHealthCallbacks() {
  // A part that is already gone is skipped. The list itself is left as it is, so the callers clear
  // it afterwards.
  for (auto& [part, handle] : ActionsDict)
    if (part) part->OnChangeHealthAction.Remove(handle);
}

bool CarStateUI::Initialize(VehicleController* vehicle) {
  if (!InitializePlayer::Initialize(vehicle)) return false;
  CarController* car = Car();

  // Car() can be null even though the vehicle was accepted; the turbo and boost gauges are then
  // hidden.
  if (TurboStateGO) TurboStateGO->SetActive(car && car->Engine.EnableTurbo);
  if (BoostStateGO) BoostStateGO->SetActive(car && car->Engine.EnableBoost);

  // Damage diagram: the car seen from above, one icon per wheel cloned from the template.
  const std::vector<engine::Ref<Wheel>>& wheels = Vehicle()->Wheels;
  // One slot per wheel keeps the icon and wheel indices equal, even where no icon gets made.
  WheelImages.assign(wheels.size(), {});
  float farthest = 0;
  if (WheelImageRef) {
    engine::SceneObject& templateObject = WheelImageRef->Owner();
    // The template is shown only while it is copied and hidden again after the loop, leaving the
    // clones as the visible icons.
    templateObject.SetActive(true);
    engine::Runtime& runtime = templateObject.GetRuntime();
    for (size_t j = 0; j < wheels.size(); ++j) {
      engine::SceneObject* clone = runtime.Instantiate(templateObject, templateObject.Parent());
      clone->SetName(fmt::format("{}_{}", templateObject.Name(), j));
      engine::Image* image = clone->GetComponent<engine::Image>();
      WheelImages[j] = image;
      if (Wheel* wheel = wheels[j].Get()) {
        AddHealthCallback(*wheel, *image);
        farthest = std::max(farthest, wheel->LocalPositionOnAwake.Magnitude());
      }
    }
    templateObject.SetActive(false);
  }
  // All wheels at the origin leave no scale to fit: the icons then share the centre.
  const float scale = farthest > 0 ? MaxLocalDistanceBetweenWheels / farthest : 0.0f;
  // The farthest wheel sets the scale for all, so the layout keeps the car's proportions. If
  // MaxLocalDistanceBetweenWheels were 100, a farthest wheel at (0.8, -0.3, 1.35) is about 1.6
  // from the origin, the scale is about 62.6 and its icon lands near (50, 85). Height counts in
  // the distance but not in the icon's place.
  for (size_t j = 0; j < wheels.size(); ++j) {
    engine::Image* image = WheelImages[j].Get();
    const Wheel* wheel = wheels[j].Get();
    if (!image || !wheel) continue;
    if (engine::RectTransform* rect = image->GetRectTransform())
      rect->anchoredPosition = {wheel->LocalPositionOnAwake.x * scale, wheel->LocalPositionOnAwake.z * scale};
  }

  if (EngineImage) {
    // Without a car, or with a car that has no engine part, the engine icon is hidden.
    DamageableObject* engineDamage = car ? car->EngineDamageableObject.Get() : nullptr;
    if (engineDamage) {
      EngineImage->Owner().SetActive(true);
      AddHealthCallback(*engineDamage, *EngineImage);
    } else {
      EngineImage->Owner().SetActive(false);
    }
  }

  if (GameController::SplitScreen()) {
    const Zavrin::GameController* game = GameController();
    // Any car other than player one's takes the second layout, as does a missing game controller.
    const bool first = game && game->PlayerCar1() == car;
    if (engine::RectTransform* rect = GetComponent<engine::RectTransform>()) {
      rect->anchorMin = first ? AnchorMinP1 : AnchorMinP2;
      rect->anchorMax = first ? AnchorMaxP1 : AnchorMaxP2;
      rect->anchoredPosition = first ? AnchorPosP1 : AnchorPosP2;
      rect->scale = {SplitScreenLocalScaleMultiplier, SplitScreenLocalScaleMultiplier};
    }
  }

  // The lamps start dark, so one lights only when its condition first holds.
  SetAlpha(HandbrakeIcon.Get(), 0);
  SetAlpha(ABSIcon.Get(), 0);
  SetAlpha(TCSIcon.Get(), 0);
  return IsInitialized();
}

void CarStateUI::Uninitialize() {
  // The callbacks go first, while ActionsDict still holds the handles needed to remove them; the
  // icons they paint are destroyed after that.
  RemoveHealthCallbacks();
  for (auto& image : WheelImages)
    if (image) image->Owner().GetRuntime().Destroy(&image->Owner());
  WheelImages.clear();
  ActionsDict.clear();
  InitializePlayer::Uninitialize();
}

void CarStateUI::OnDestroy() {
  // The callbacks capture this object, so a part that outlives the dashboard would otherwise call
  // into a destroyed one.
  RemoveHealthCallbacks();
  ActionsDict.clear();
}

void CarStateUI::OnChangeHealthPart(const DamageableObject& part, engine::Image& image) const {
  const float h = part.HealthPercent();
  if (h >= 1) {
    image.color = FullHPPartColor;
  } else if (h <= 0) {
    image.color = DeadPartColor;
  } else {
    // Health is strictly between 0 and 1 here, so the unclamped blend stays between its two
    // colours; at 0.25 it is a quarter of the way from low to high. The full colour is kept for
    // undamaged parts.
    image.color = engine::Color::LerpUnclamped(LowHPPartColor, HightHPPartColor, h);
  }
}

void CarStateUI::PerFrame() {
  if (!IsInitialized()) return;
  const float dt = engine::Time::DeltaTime();
  // Speed needs only a vehicle, so it is updated before the test that ends the frame for anything
  // that is not a car.
  UpdateSpeed(dt);
  const CarController* car = Car();
  if (!car) return;
  UpdateGear(*car);
  UpdateTachometer(*car, dt);
  if (car->Engine.EnableTurbo && TurboArrowNode)
    TurboArrowNode->rotation =
        ZeroTurboAngle + (MaxTurboAngle - ZeroTurboAngle) * engine::Mathf::Clamp01(car->CurrentTurbo());
  if (car->Engine.EnableBoost && BoostFillImage) {
    // A capacity of 0 reads as an empty reserve rather than a division by zero.
    const float reserve = car->Engine.BoostAmount > 0 ? car->BoostAmount() / car->Engine.BoostAmount : 0.0f;
    BoostFillImage->fillAmount =
        ZeroBoostFillAmount + (MaxBoostFillAmount - ZeroBoostFillAmount) * engine::Mathf::Clamp01(reserve);
  }
  UpdateIcons(*car, dt);
}

void CarStateUI::UpdateSpeed(float dt) {
  // The frame that uses up the timer still returns; the text is written on the next one.
  if (UpdateSpeedTimer > 0) {
    UpdateSpeedTimer -= dt;
    return;
  }
  // Halves go to the even neighbour (the default rounding mode), as the readout always has.
  const float shown = std::nearbyint(Vehicle()->SpeedInHour());
  if (CurrentSpeedText) {
    // The write is limited to the buffer, and the returned end marks the text's length, so no
    // terminator is needed. The gear readout uses the same buffer, which works because each copies
    // its text out at once.
    const auto end = fmt::format_to_n(number_, sizeof number_ - 1, "{}", static_cast<long>(shown)).out;
    CurrentSpeedText->text.assign(number_, end);
  }
  UpdateSpeedTimer = UpdateSpeedTime;
}

void CarStateUI::SetGearText(const char* text) {
  if (CurrentGearText) CurrentGearText->text = text;
}

void CarStateUI::UpdateGear(const CarController& car) {
  if (car.InChangeGear()) {
    // Storing 0 during a shift writes the neutral sign once and makes the new gear count as a
    // change afterwards. Going from 2 to 3, the stored gear runs 2, 0, 3.
    if (CurrentGear != 0) {
      CurrentGear = 0;
      SetGearText(NeutralGear);
    }
    return;
  }
  if (car.CurrentGear() == CurrentGear) return;
  CurrentGear = car.CurrentGear();
  if (CurrentGear < 0) {
    SetGearText(RearGear);
  } else if (CurrentGear == 0) {
    SetGearText(NeutralGear);
  } else if (CurrentGearText) {
    const auto end = fmt::format_to_n(number_, sizeof number_ - 1, "{}", CurrentGear).out;
    CurrentGearText->text.assign(number_, end);
  }
}

void CarStateUI::UpdateTachometer(const CarController& car, float dt) {
  const float maxRpm = car.Engine.MaxRPM;
  const float target = maxRpm > 0 ? car.EngineRPM() / maxRpm : 0.0f;
  // Closes part of the gap each frame: a quarter at 60 frames a second, since 15 / 60 = 0.25. From
  // 1/15 s upwards the clamp makes it the whole gap and prevents overshoot.
  RPMPercent += (target - RPMPercent) * engine::Mathf::Clamp01(dt * 15);
  const float p = engine::Mathf::Clamp01(RPMPercent);
  if (ArrowRotateNode)
    ArrowRotateNode->rotation = ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * p;
  if (FillTachometrImage) FillTachometrImage->fillAmount = ZeroRpmFill + (MaxRpmFill - ZeroRpmFill) * p;

  const float rpm = car.EngineRPM();
  const float cutOff = car.Engine.CutOffRPM;
  RpmState state = RpmState::Low;
  // The bands use the engine's actual speed, not the smoothed needle. With a cut-off of 7000,
  // above 6700 is high, above 5500 is medium, and exactly 5500 is still low.
  if (rpm > cutOff - 300) {
    state = RpmState::High;
  } else if (rpm > cutOff - 1500) {
    state = RpmState::Medium;
  }
  if (state == CurrentRpmState) return;
  CurrentRpmState = state;
  // A fade still running is stopped first, or two tasks would paint the same elements in different
  // colours. The new fade starts from the colour reached so far.
  if (SetColorCoroutine) StopTask(SetColorCoroutine);
  SetColorCoroutine = {};
  const engine::Color target_colour = state == RpmState::High     ? HighRpmColor
                                      : state == RpmState::Medium ? MediumRpmColor
                                                                  : LowRpmColor;
  SetColorCoroutine = StartTask(DoSetColor(target_colour));
}

void CarStateUI::UpdateIcons(const CarController& car, float dt) {
  // At 10 per second, a lamp goes from full to dark in a tenth of a second.
  const float step = dt * 10;
  FadeIcon(HandbrakeIcon.Get(), car.InHandBrake(), step);
  FadeIcon(ABSIcon.Get(), car.ABSIsActive(), step);
  // The lamp needs traction control switched on as well as a multiplier below 1.
  FadeIcon(TCSIcon.Get(), car.Steer.TCS > 0 && car.TCSMultiplayer() < 1, step);
}

// The colour is taken by value because the task outlives the caller's local variable.
engine::Task CarStateUI::DoSetColor(engine::Color targetColor) {
  // The gear text stands for all three elements as the starting colour; without it the others take
  // the target colour at once.
  const engine::Color start = CurrentGearText ? CurrentGearText->color : targetColor;
  float t = 0;
  auto paint = [this](const engine::Color& c) {
    if (CurrentGearText) CurrentGearText->color = c;
    if (GearCircleImage) GearCircleImage->color = c;
    if (ArrowImage) ArrowImage->color = c;
  };
  while (t < 1) {
    t += engine::Time::DeltaTime() * ChangeColorSpeed;
    // The last step can carry t past 1, and the blend does not clamp, so t is clamped here. The
    // fade takes about 1 / ChangeColorSpeed seconds.
    paint(engine::Color::LerpUnclamped(start, targetColor, engine::Mathf::Clamp01(t)));
    co_await engine::NextFrame{};
  }
  paint(targetColor);
  // Forgetting the finished task keeps the next colour change from trying to stop it.
  SetColorCoroutine = {};
}

}  // namespace Zavrin
