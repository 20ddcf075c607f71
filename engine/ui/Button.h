#pragma once
// A control that runs `onClick` when pressed and released over it (while interactable).
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  static void Describe(TypeBuilder<Button>&) {}

  void OnPointerClick(const PointerEventData& data) override;
};

}  // namespace engine
