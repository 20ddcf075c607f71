#include "bootstrap/GameTypes.h"

#include "ai/AiTypes.h"
#include "damage/DamageTypes.h"
#include "effects/EffectsTypes.h"
#include "effects/VisualEffectsTypes.h"
#include "foundation/FoundationTypes.h"
#include "game/GameFlowTypes.h"
#include "ground/GroundTypes.h"
#include "player/PlayerTypes.h"
#include "ui/HudTypes.h"
#include "vehicles/VehicleTypes.h"

namespace Zavrin {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Bottom up: a derived type names a base that is already registered (Wheel is a MoveableDO).
  RegisterFoundationTypes();
  RegisterGroundTypes();
  RegisterDamageTypes();
  RegisterVehicleTypes();
  RegisterVisualEffectsTypes();
  RegisterAiTypes();
  RegisterEffectsTypes();
  RegisterGameFlowTypes();
  RegisterPlayerTypes();
  RegisterHudTypes();
}

}  // namespace Zavrin
