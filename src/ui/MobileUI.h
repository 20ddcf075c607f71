#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/PlayerController.h"
#include "player/CarControllerInput.h"
#include "ui/BaseControls.h"

namespace Zavrin::UI {

// The touch panel of the phone's player controller: one of several control schemes at a time (the
// player cycles them, the choice is remembered) and the action buttons. A left-handed layout mirrors
// the listed controls across the screen, also remembered.
class MobileUI : public engine::Component {
 public:
  static constexpr const char* kControlsPreference = "MobileControlsIndex";
  static constexpr const char* kLeftHandedPreference = "LeftHandedControls";

  engine::Ref<CarControllerInput> UserInput;
  engine::Ref<Zavrin::PlayerController> PlayerController;  // found among the parents when unset
  engine::Ref<engine::Text> CurrentControlText;            // the active scheme's name
  std::vector<engine::Ref<BaseControls>> AllControls;      // in cycling order
  engine::Ref<engine::Button> NextGearBtn;
  engine::Ref<engine::Button> PrevGearBtn;
  engine::Ref<engine::Button> SwitchLightsBtn;
  engine::Ref<engine::Button> SwitchLeftTurnSignalBtn;
  engine::Ref<engine::Button> SwitchRightTurnSignalBtn;
  engine::Ref<engine::Button> SwitchAlarmBtn;
  engine::Ref<engine::Button> ConnectTrailerBtn;
  engine::Ref<engine::Button> ResetCarBtn;
  engine::Ref<engine::Button> ChangeViewBtn;
  engine::Ref<engine::Button> RestoreCarBtn;
  engine::Ref<engine::Button> RestartSceneBtn;
  engine::Ref<engine::Button> SetNextCarBtn;
  engine::Ref<engine::Button> ExitFromCar;  // shown only when leaving the car is allowed
  int SelectedIndex = 0;
  engine::Ref<engine::Button> SelectNextControl;
  engine::Ref<engine::Button> LeftHandedBtn;                    // optional: flips the layout
  std::vector<engine::Ref<engine::RectTransform>> HandedRects;  // what the left-handed layout mirrors

  void OnCreate() override;
  void OnStart() override;
  void SelectControl(int index);
  void OnSelectNextControl();

  bool LeftHanded() const { return leftHanded_; }
  void SetLeftHanded(bool leftHanded);

  static void Describe(engine::TypeBuilder<MobileUI>& t);

 private:
  void Mirror();
  bool leftHanded_ = false;
};

}  // namespace Zavrin::UI
