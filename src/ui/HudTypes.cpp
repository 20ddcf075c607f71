/*
 * Enters the HUD components into the global type registry, each under its class name without the
 * namespace. The engine's UI types go in first, then the components, with a base class as second
 * template argument where one has to supply fields. The order of the calls matters: a base must be
 * registered ahead of the types built on it.
 */
#include "ui/HudTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTypes.h"
#include "ui/AccelerometerControls.h"
#include "ui/BaseControls.h"
#include "ui/ButtonControls.h"
#include "ui/ButtonCustom.h"
#include "ui/CarStateUI.h"
#include "ui/DesktopOnly.h"
#include "ui/DisappearingText.h"
#include "ui/FPSCounter.h"
#include "ui/MobileButtonsPanel.h"
#include "ui/MobileStickUI.h"
#include "ui/MobileUI.h"
#include "ui/QualitySwitch.h"
#include "ui/RaceStateUI.h"
#include "ui/SteerWheelControls.h"
#include "ui/SteerWheelUI.h"
#include "ui/TargetFrameSwitch.h"

namespace Zavrin {

void RegisterHudTypes() {
  // ButtonCustom extends the toolkit's Button: its fields (colours, target graphic) come from the
  // engine's registration, which must be there first.
  engine::RegisterUiTypes();
  auto& types = engine::TypeRegistry::Global();
  // InitializePlayer is named as a base here but not added in this function, so it has to be
  // registered before the call.
  types.AddComponent<CarStateUI, InitializePlayer>("CarStateUI");
  types.AddComponent<RaceStateUI, InitializePlayer>("RaceStateUI");
  types.AddComponent<ButtonCustom, engine::Button>("ButtonCustom");
  // Ahead of the three control schemes below, which name it as their base.
  types.AddComponent<UI::BaseControls>("BaseControls");
  types.AddComponent<UI::ButtonControls, UI::BaseControls>("ButtonControls");
  types.AddComponent<UI::SteerWheelControls, UI::BaseControls>("SteerWheelControls");
  types.AddComponent<UI::AccelerometerControls, UI::BaseControls>("AccelerometerControls");
  types.AddComponent<UI::SteerWheelUI>("SteerWheelUI");
  types.AddComponent<UI::MobileUI>("MobileUI");
  types.AddComponent<MobileStickUI>("MobileStickUI");
  types.AddComponent<MobileButtonsPanel>("MobileButtonsPanel");
  types.AddComponent<DisappearingText>("DisappearingText");
  types.AddComponent<FPSCounter>("FPSCounter");
  types.AddComponent<QualitySwitch>("QualitySwitch");
  types.AddComponent<TargetFrameSwitch>("TargetFrameSwitch");
  types.AddComponent<DesktopOnly>("DesktopOnly");
}

}  // namespace Zavrin
