/*
 * Runs the touch panel: creation switches it on or off by platform and hands the input to each
 * control scheme, and start restores the saved choices and wires the buttons. Most buttons forward
 * a command to the bound car input, while the others go to the game controller, the player
 * controller or the panel itself. The scheme index and the left-handed flag are kept in the
 * preference store, so both survive a restart.
 */
#include "ui/MobileUI.h"

#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/platform/PreferenceStore.h"
#include "foundation/GameSettings.h"
#include "foundation/MathExtentions.h"
#include "game/GameController.h"

namespace Zavrin::UI {

void MobileUI::Describe(engine::TypeBuilder<MobileUI>& t) {
  t.Field("UserInput", &MobileUI::UserInput)
      .Field("PlayerController", &MobileUI::PlayerController)
      .Field("CurrentControlText", &MobileUI::CurrentControlText)
      .Field("AllControls", &MobileUI::AllControls)
      .Field("NextGearBtn", &MobileUI::NextGearBtn)
      .Field("PrevGearBtn", &MobileUI::PrevGearBtn)
      .Field("SwitchLightsBtn", &MobileUI::SwitchLightsBtn)
      .Field("SwitchLeftTurnSignalBtn", &MobileUI::SwitchLeftTurnSignalBtn)
      .Field("SwitchRightTurnSignalBtn", &MobileUI::SwitchRightTurnSignalBtn)
      .Field("SwitchAlarmBtn", &MobileUI::SwitchAlarmBtn)
      .Field("ConnectTrailerBtn", &MobileUI::ConnectTrailerBtn)
      .Field("ResetCarBtn", &MobileUI::ResetCarBtn)
      .Field("ChangeViewBtn", &MobileUI::ChangeViewBtn)
      .Field("RestoreCarBtn", &MobileUI::RestoreCarBtn)
      .Field("RestartSceneBtn", &MobileUI::RestartSceneBtn)
      .Field("SetNextCarBtn", &MobileUI::SetNextCarBtn)
      .Field("ExitFromCar", &MobileUI::ExitFromCar)
      .Field("SelectNextControl", &MobileUI::SelectNextControl)
      .Field("LeftHandedBtn", &MobileUI::LeftHandedBtn)
      .Field("HandedRects", &MobileUI::HandedRects);
}

void MobileUI::OnCreate() {
  Owner().SetActive(GameSettings::IsMobilePlatform());
  // On a desktop the schemes are never initialised and OnStart returns early too, so no button
  // gets a handler.
  if (!Owner().ActiveSelf()) return;
  for (auto& controls : AllControls)
    if (controls) controls->Init(UserInput.Get());
}

void MobileUI::OnStart() {
  if (!Owner().ActiveInHierarchy()) return;
  // A controller set in the scene wins over the search through the parents.
  if (!PlayerController) PlayerController = GetComponentInParent<Zavrin::PlayerController>(true);
  if (SelectNextControl) SelectNextControl->onClick.Add(this, &MobileUI::OnSelectNextControl);

  const engine::PreferenceStore* prefs = engine::PreferenceStore::Current();
  // The first scheme is the default when nothing has been saved.
  SelectedIndex = prefs ? prefs->GetInt(kControlsPreference, 0) : 0;
  SelectControl(SelectedIndex);

  // Commands on the bound input, looked up at the click: the input may be rebound meanwhile.
  auto bind = [this](engine::Ref<engine::Button>& button, void (CarControllerInput::*command)()) {
    // Each button is optional; an unset one is skipped.
    if (!button) return;
    button->onClick.Add([this, command] {
      if (CarControllerInput* input = UserInput.Get()) (input->*command)();
    });
  };
  bind(NextGearBtn, &CarControllerInput::NextGear);
  bind(PrevGearBtn, &CarControllerInput::PrevGear);
  bind(SwitchLightsBtn, &CarControllerInput::SwitchLights);
  bind(SwitchLeftTurnSignalBtn, &CarControllerInput::SwitchLeftTurnSignal);
  bind(SwitchRightTurnSignalBtn, &CarControllerInput::SwitchRightTurnSignal);
  bind(SwitchAlarmBtn, &CarControllerInput::SwitchAlarm);
  bind(ConnectTrailerBtn, &CarControllerInput::ConnectTrailer);
  bind(ResetCarBtn, &CarControllerInput::ResetCar);
  bind(ChangeViewBtn, &CarControllerInput::ChangeView);
  bind(RestoreCarBtn, &CarControllerInput::RestoreCar);
  if (RestartSceneBtn)
    RestartSceneBtn->onClick.Add([] {
      if (GameController* game = GameController::Instance()) game->RestartScene();
    });
  if (SetNextCarBtn)
    SetNextCarBtn->onClick.Add([] {
      if (GameController* game = GameController::Instance()) game->SetNextCar();
    });
  if (ExitFromCar) {
    // Decided once, at start: a later change in the permission neither shows nor hides the button.
    const bool canExit = PlayerController && PlayerController->CanExitFromCar();
    ExitFromCar->Owner().SetActive(canExit);
    if (canExit)
      ExitFromCar->onClick.Add([this] {
        if (PlayerController) PlayerController->ExitFromCar();
      });
  }

  if (LeftHandedBtn) LeftHandedBtn->onClick.Add([this] { SetLeftHanded(!leftHanded_); });
  // Sets the flag and mirrors directly instead of going through SetLeftHanded, which would write
  // the value just read back to the store.
  if (prefs && prefs->GetInt(kLeftHandedPreference, 0) == 1) {
    leftHanded_ = true;
    Mirror();
  }
}

// Leaves the scheme at `index` on and switches the others off; an index that matches no entry
// leaves them all off. Empty entries are skipped but keep their place in the numbering.
void MobileUI::SelectControl(int index) {
  for (size_t i = 0; i < AllControls.size(); ++i) {
    BaseControls* controls = AllControls[i].Get();
    if (!controls) continue;
    controls->Owner().SetActive(static_cast<int>(i) == index);
    // Active in the hierarchy, not just switched on itself: under an inactive parent the label
    // keeps its old text.
    if (controls->Owner().ActiveInHierarchy() && CurrentControlText)
      CurrentControlText->text = controls->Owner().Name();
  }
}

void MobileUI::OnSelectNextControl() {
  const int n = static_cast<int>(AllControls.size());
  // With no schemes there is no last index to wrap at.
  if (n == 0) return;
  // The bounds are the first and last index: with three schemes, 0 goes to 1, and 2 steps to 3 and
  // wraps to 0.
  SelectedIndex = MathExtentions::Repeat(SelectedIndex + 1, 0, n - 1);
  if (engine::PreferenceStore* prefs = engine::PreferenceStore::Current())
    prefs->SetInt(kControlsPreference, SelectedIndex);
  SelectControl(SelectedIndex);
}

void MobileUI::SetLeftHanded(bool leftHanded) {
  // Mirroring twice restores the first layout, so it runs only on a real change; otherwise the
  // flag and the screen would disagree.
  if (leftHanded != leftHanded_) {
    leftHanded_ = leftHanded;
    Mirror();
  }
  if (engine::PreferenceStore* prefs = engine::PreferenceStore::Current())
    prefs->SetInt(kLeftHandedPreference, leftHanded ? 1 : 0);
}

// Across the vertical middle of each control's parent: anchors, pivot and offset swap sides.
void MobileUI::Mirror() {
  for (auto& ref : HandedRects) {
    engine::RectTransform* rect = ref.Get();
    if (!rect) continue;
    // Saved first, because the next line overwrites the value that the new maximum is computed
    // from. Anchors 0.75 to 1 become 0 to 0.25, keeping the minimum below the maximum.
    const float minX = rect->anchorMin.x;
    rect->anchorMin.x = 1 - rect->anchorMax.x;
    rect->anchorMax.x = 1 - minX;
    rect->pivot.x = 1 - rect->pivot.x;
    // The offset is measured from the anchors, so it only changes sign: with pivot 1 and offset
    // -20 at the right edge, the control ends up with pivot 0 and offset 20 at the left.
    rect->anchoredPosition.x = -rect->anchoredPosition.x;
  }
}

}  // namespace Zavrin::UI
