#pragma once
// One entry of an open drop-down list: highlights like a button and, clicked, chooses its option.
#include "engine/ui/Selectable.h"

namespace engine {

class Dropdown;

class DropdownItem : public Selectable, public IPointerClickHandler {
 public:
  int index = 0;
  Ref<Dropdown> dropdown;

  static void Describe(TypeBuilder<DropdownItem>& t) {
    t.Field("index", &DropdownItem::index).Field("dropdown", &DropdownItem::dropdown);
  }

  void OnPointerClick(const PointerEventData& data) override;
};

}  // namespace engine
