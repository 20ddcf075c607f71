/*
 * Enters the UI components into the global type registry under the names given here. A second type
 * argument names the base, and both bases are registered ahead of the types built on them.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/DropdownItem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiTypes() {
  TypeRegistry& r = TypeRegistry::Global();
  r.AddComponent<RectTransform>("RectTransform");
  r.AddComponent<Canvas>("Canvas");
  r.AddComponent<Graphic>("Graphic");
  // Image describes only its own fields, so the base argument is what links it to those of
  // Graphic. The same holds for Slider and Selectable below.
  r.AddComponent<Image, Graphic>("Image");
  r.AddComponent<Text, Graphic>("Text");
  r.AddComponent<Selectable>("Selectable");
  r.AddComponent<Button, Selectable>("Button");
  r.AddComponent<Slider, Selectable>("Slider");
  r.AddComponent<Dropdown, Selectable>("Dropdown");
  r.AddComponent<DropdownItem, Selectable>("DropdownItem");
  r.AddComponent<EventSystem>("EventSystem");
}

}  // namespace engine
