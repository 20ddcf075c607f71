/*
 * Samples the mouse and touches once per frame into PointerInput records and turns them into
 * handler calls on scene objects. Process pairs each record with a slot in pointers_, which
 * carries the hover, press and drag targets from frame to frame; ProcessOne then finds the graphic
 * under the pointer and runs hover, press, drag and release in that order. Slots whose pointer had
 * no record this frame are released as canceled and freed.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiWorld.h"

namespace engine {
namespace {

// Head of a list linked through previous_: enabling puts a system in front, disabling the front
// one restores the system before it.
EventSystem* g_current = nullptr;
bool g_mouseIsPointer = true;

// Calls `f` on every live component of `object` that takes events of kind H; true if any did.
template <typename H, typename F>
bool Execute(SceneObject* object, F&& f) {
  if (!object) return false;
  bool any = false;
  for (size_t i = 0; i < object->ComponentCount(); ++i) {
    Component* c = object->ComponentAt(i);
    if (!c->IsActiveAndEnabled()) continue;
    if (H* h = dynamic_cast<H*>(c)) {
      f(*h);
      any = true;
    }
  }
  return any;
}

// Uses the same filter as Execute, so an object found through it has a component for Execute to
// call.
template <typename H>
bool Handles(SceneObject* object) {
  if (!object) return false;
  for (size_t i = 0; i < object->ComponentCount(); ++i) {
    Component* c = object->ComponentAt(i);
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
  }
  return false;
}

// The object itself or its nearest ancestor that takes events of kind H.
template <typename H>
SceneObject* FindHandler(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->Parent())
    if (Handles<H>(o)) return o;
  return nullptr;
}

}  // namespace

void EventSystem::SetMouseIsPointer(bool mouse) { g_mouseIsPointer = mouse; }

EventSystem* EventSystem::Current() { return g_current; }

void EventSystem::OnEnable() {
  // Without this check a second enable would make previous_ point at this system itself, and
  // disabling would then leave it current.
  if (g_current == this) return;
  previous_ = g_current;
  g_current = this;
}

void EventSystem::OnDisable() {
  if (g_current == this) g_current = previous_;
  previous_ = nullptr;
  for (Pointer& p : pointers_) p = Pointer{};
}

void EventSystem::PerFrame() {
  if (g_current != this) return;  // one system delivers, or every event would come twice
  std::array<PointerInput, kMaxPointers> in{};
  int n = 0;
  if (g_mouseIsPointer) {
    PointerInput& m = in[static_cast<size_t>(n++)];
    m.pointerId = PointerEventData::kMouse;
    m.position = Input::MousePosition();
    m.held = Input::GetMouseButton(0);
    m.pressed = Input::GetMouseButtonDown(0);
    m.released = Input::GetMouseButtonUp(0);
  }
  const int touches = Input::TouchCount();
  for (int i = 0; i < touches && n < kMaxPointers; ++i) {
    const Touch t = Input::GetTouch(i);
    PointerInput& p = in[static_cast<size_t>(n++)];
    p.pointerId = t.fingerId;
    p.position = t.position;
    p.pressed = t.phase == TouchPhase::Began;
    p.released = t.phase == TouchPhase::Ended;
    p.canceled = t.phase == TouchPhase::Canceled;
    p.held = !p.released && !p.canceled;
  }
  Process(in.data(), n);
}

EventSystem::Pointer* EventSystem::Slot(int id) {
  Pointer* free = nullptr;
  // The scan goes on past a free slot because the id may sit further along: with slot 0 free and
  // finger 5 in slot 1, finger 5 must keep slot 1. Null means every slot is taken.
  for (Pointer& p : pointers_) {
    if (p.used && p.id == id) return &p;
    if (!p.used && !free) free = &p;
  }
  if (!free) return nullptr;
  *free = Pointer{};
  free->used = true;
  free->id = id;
  return free;
}

const EventSystem::Pointer* EventSystem::Find(int id) const {
  for (const Pointer& p : pointers_)
    if (p.used && p.id == id) return &p;
  return nullptr;
}

SceneObject* EventSystem::Hovered(int pointerId) const {
  const Pointer* p = Find(pointerId);
  return p ? p->hovered.Get() : nullptr;
}

SceneObject* EventSystem::Pressed(int pointerId) const {
  const Pointer* p = Find(pointerId);
  return p ? p->press.Get() : nullptr;
}

void EventSystem::Process(const PointerInput* inputs, int count) {
  for (Pointer& p : pointers_) p.seen = false;
  for (int i = 0; i < count; ++i) {
    // A pointer that goes up without having been seen down has nothing to release.
    if (!Find(inputs[i].pointerId) && !inputs[i].held && !inputs[i].pressed &&
        inputs[i].pointerId != PointerEventData::kMouse)
      continue;
    if (Pointer* p = Slot(inputs[i].pointerId)) ProcessOne(*p, inputs[i]);
  }
  // Pointers that went away without a release (a lost finger, the mouse on a phone).
  for (Pointer& p : pointers_) {
    if (!p.used || p.seen) continue;
    PointerEventData data{p.id, p.position, Vector2::Zero(), p.pressPosition, 0};
    Release(p, nullptr, true, data);
    MoveHover(p, nullptr, data);
    p = Pointer{};
  }
}

void EventSystem::MoveHover(Pointer& p, SceneObject* current, const PointerEventData& data) {
  // With a panel holding buttons A and B, moving from A to B sends exit to A and enter to B, while
  // the panel stays entered. hovered is stored last, so a handler that calls Hovered() meanwhile
  // still gets the old object.
  SceneObject* old = p.hovered.Get();
  if (old == current) return;
  // Exit what the pointer left, enter what it came into; a shared ancestor hears neither.
  for (SceneObject* o = old; o && !(current && current->IsSelfOrDescendantOf(*o)); o = o->Parent())
    Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
  for (SceneObject* o = current; o && !(old && old->IsSelfOrDescendantOf(*o)); o = o->Parent())
    Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
  p.hovered = current;
}

void EventSystem::Release(Pointer& p, SceneObject* current, bool canceled, const PointerEventData& data) {
  // Up comes first, then click, then end drag, and the slot is cleared after them, so Pressed()
  // still answers during these calls. press is null when a drag has taken the pointer, which keeps
  // up from being sent twice.
  SceneObject* press = p.press.Get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  SceneObject* clickTarget = FindHandler<IPointerClickHandler>(current);
  if (!canceled && press && press == clickTarget && p.eligibleForClick)
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  if (p.dragging) Execute<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  p.press = nullptr;
  p.drag = nullptr;
  p.dragging = false;
  p.eligibleForClick = false;
}

void EventSystem::ProcessOne(Pointer& p, const PointerInput& in) {
  p.seen = true;
  // A new slot has no earlier position, so its first delta is zero and not a jump from the origin.
  const Vector2 delta = p.placed ? in.position - p.position : Vector2::Zero();
  p.placed = true;
  p.position = in.position;
  Graphic* hit = UiWorld::Get().RaycastTop(in.position);
  SceneObject* current = hit ? &hit->Owner() : nullptr;
  PointerEventData data{in.pointerId, in.position, delta, p.pressPosition, 0};

  MoveHover(p, current, data);
  if (in.pressed) {
    p.pressPosition = in.position;
    // data was filled before the press was handled, so the down handlers would otherwise see the
    // previous press position.
    data.pressPosition = in.position;
    SceneObject* down = FindHandler<IPointerDownHandler>(current);
    Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Without a down handler the press still belongs to what can be clicked.
    p.press = down ? down : FindHandler<IPointerClickHandler>(current);
    // Searched apart from press, so a button inside a draggable panel can hold the press while the
    // panel waits for the drag.
    p.drag = FindHandler<IDragHandler>(current);
    p.dragging = false;
    p.eligibleForClick = true;
  }
  // Squared lengths are compared: at the default threshold of 6, a move of (4, 4) gives 32 against
  // 36 and can still click, while (4, 5) gives 41 and starts a drag. released counts as well as
  // held, so a flick that ends in this frame still becomes a drag.
  SceneObject* drag = p.drag.Get();
  if (drag && (in.held || in.released) && !p.dragging &&
      (in.position - p.pressPosition).SqrMagnitude() >= dragThreshold * dragThreshold) {
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    p.dragging = true;
    p.eligibleForClick = false;
    // A drag takes the pointer: what was pressed (when it is not the dragged thing) lets go.
    if (p.press.Get() != drag) {
      Execute<IPointerUpHandler>(p.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      p.press = nullptr;
    }
  }
  if (p.dragging && drag && delta != Vector2::Zero())
    Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
  if (in.released || in.canceled) {
    Release(p, current, in.canceled, data);
    // A lifted finger hovers over nothing; the mouse stays where it is.
    if (in.pointerId != PointerEventData::kMouse) {
      MoveHover(p, nullptr, data);
      p = Pointer{};
    }
  }
}

}  // namespace engine
