#pragma once
// Turns pointers into UI events. Each frame (its PerFrame) it reads the mouse (pointer -1, left
// button; skipped when the application says the mouse is not a pointer: on a mobile platform it
// arrives as a finger) and every touch (its own
// pointer by fingerId), finds the top-most UI element under each, and sends pointer enter / exit /
// down / up / click and begin drag / drag / end drag to the handlers (EventHandlers.h). A click needs
// press and release over the same handler without a drag; sliding off before the release clicks
// nothing. Elements that are not interactable still block the pointer; their handlers ignore it.
// One event system per scene; the latest enabled one is Current().
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerInput.h"

namespace engine {

class SceneObject;

class EventSystem : public Component {
 public:
  static constexpr int kMaxPointers = 11;  // the mouse and ten fingers

  // Pixels a pressed pointer moves before it starts a drag (and can no longer click).
  float dragThreshold = 6.0f;

  static void Describe(TypeBuilder<EventSystem>& t) { t.Field("dragThreshold", &EventSystem::dragThreshold); }

  static EventSystem* Current();
  // False on a mobile platform (the application sets it): the mouse is then read as a finger only.
  static void SetMouseIsPointer(bool mouse);

  void PerFrame() override;
  void OnEnable() override;
  void OnDisable() override;

  // One frame of pointers. A pointer missing from the list is gone (released without a click).
  void Process(const PointerInput* inputs, int count);
  // What a pointer is over / holds pressed, or null.
  SceneObject* Hovered(int pointerId) const;
  SceneObject* Pressed(int pointerId) const;
  bool IsPointerOverUi(int pointerId) const { return Hovered(pointerId) != nullptr; }

 private:
  struct Pointer {
    bool used = false;
    bool seen = false;
    bool placed = false;  // has a position from an earlier frame
    int id = 0;
    Vector2 position;
    Vector2 pressPosition;
    Ref<SceneObject> hovered;
    Ref<SceneObject> press;
    Ref<SceneObject> drag;
    bool dragging = false;
    bool eligibleForClick = false;
  };
  Pointer* Slot(int id);
  const Pointer* Find(int id) const;
  void ProcessOne(Pointer& p, const PointerInput& in);
  void Release(Pointer& p, SceneObject* current, bool canceled, const PointerEventData& data);
  void MoveHover(Pointer& p, SceneObject* current, const PointerEventData& data);

  std::array<Pointer, kMaxPointers> pointers_{};
  EventSystem* previous_ = nullptr;
};

}  // namespace engine
