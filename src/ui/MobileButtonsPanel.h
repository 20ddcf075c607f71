#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Zavrin {

// A drawer of buttons that slides between a closed and an open height; it opens as it was left.
class MobileButtonsPanel : public engine::Component {
 public:
  static constexpr const char* kOpenPreference = "ButtonsPanelIsOpen";

  float CloseY = 0;
  float OpenY = 0;
  float OpenCloseSpeed = 1000;  // UI units per second
  engine::Ref<engine::Button> OpenButton;
  engine::Ref<engine::Button> CloseButton;
  engine::Ref<engine::RectTransform> RectTR;
  float TargetY = 0;

  bool ButtonsPanelIsOpen() const;
  void SetButtonsPanelIsOpen(bool open);

  void OnStart() override;
  void PerFrame() override;

  static void Describe(engine::TypeBuilder<MobileButtonsPanel>& t) {
    t.Field("CloseY", &MobileButtonsPanel::CloseY)
        .Field("OpenY", &MobileButtonsPanel::OpenY)
        .Field("OpenCloseSpeed", &MobileButtonsPanel::OpenCloseSpeed)
        .Field("OpenButton", &MobileButtonsPanel::OpenButton)
        .Field("CloseButton", &MobileButtonsPanel::CloseButton);
  }

 private:
  void ShowButtons(bool open);
};

}  // namespace Zavrin
