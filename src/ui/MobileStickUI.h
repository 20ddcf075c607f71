#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/VirtualStick.h"

namespace Zavrin {

// A virtual thumb stick: dragging moves the knob up to MaxRadius; past the dead zone it gives a value
// per axis.
class MobileStickUI : public VirtualStick,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
 public:
  engine::Ref<engine::Image> StickIcon;  // the knob
  float MaxRadius = 200;                 // UI units
  float DeadZone = 30;                   // UI units
  engine::Vector2 StickPos;
  engine::Ref<engine::RectTransform> StickImageRectTR;

  engine::Vector2 InputValue() const override { return inputValue_; }
  bool IsPressed() const override { return isPressed_; }

  void OnStart() override;
  void OnDisable() override;
  void OnBeginDrag(const engine::PointerEventData& data) override;
  void OnDrag(const engine::PointerEventData& data) override;
  void OnEndDrag(const engine::PointerEventData& data) override;

  static void Describe(engine::TypeBuilder<MobileStickUI>& t) {
    t.Field("StickIcon", &MobileStickUI::StickIcon)
        .Field("MaxRadius", &MobileStickUI::MaxRadius)
        .Field("DeadZone", &MobileStickUI::DeadZone);
  }

 private:
  engine::Vector2 inputValue_;
  bool isPressed_ = false;
  engine::Ref<engine::Canvas> canvas_;  // turns the finger's pixels into the knob's units
};

}  // namespace Zavrin
