#pragma once
// The base of controls the player presses (buttons, sliders, drop-downs): tracks the pointers over
// it and holding it down, and tints its target graphic by state (colour transition, instant):
// disabled when not interactable, pressed while a pointer holds it, highlighted while one is over
// it, else normal. Each pointer counts on its own, so two fingers on two controls press both.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the Graphic on the same object
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("highlightedColor", &Selectable::highlightedColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
  }

  State CurrentState() const;
  bool IsPressed() const { return interactable && pressing_ > 0; }
  bool IsHighlighted() const { return interactable && inside_ > 0; }
  Graphic* Target() const;

  void OnPointerEnter(const PointerEventData& data) override;
  void OnPointerExit(const PointerEventData& data) override;
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnEnable() override;
  void OnDisable() override;
  // Keeps the tint right when code changes `interactable` or the colours.
  void LateFrame() override { ApplyTint(); }

 protected:
  void ApplyTint();

 private:
  int inside_ = 0;
  int pressing_ = 0;
};

}  // namespace engine
