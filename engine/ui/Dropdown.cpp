/*
 * Runs the drop-down's option list and keeps its caption in step with the chosen value. A click on
 * the control toggles between Show and Hide, and Show makes the child objects again only when they
 * no longer match `options`. Each item carries its index and a reference back to the drop-down, so
 * clicking it goes through SetValue and then Hide. LateFrame refreshes the caption each time it
 * runs, so code that writes `value` or `options` directly is also reflected.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/DropdownItem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void DropdownItem::OnPointerClick(const PointerEventData& data) {
  if (!interactable || data.button != 0) return;
  if (Dropdown* d = dropdown.Get()) {
    d->SetValue(index);
    d->Hide();
  }
}

// With three options an index of 7 becomes 2 and -1 becomes 0; with no options the value is 0. The
// value and caption are updated before the event, so listeners see the new state.
void Dropdown::SetValue(int index) {
  const int last = static_cast<int>(options.size()) - 1;
  const int next = last < 0 ? 0 : Mathf::Clamp(index, 0, last);
  const bool changed = next != value;
  value = next;
  UpdateCaption();
  if (changed) onValueChanged.Invoke(value);
}

bool Dropdown::IsExpanded() const {
  const SceneObject* list = list_.Get();
  return list && list->ActiveSelf();
}

void Dropdown::UpdateCaption() {
  Text* caption = captionText.Get();
  if (!caption) return;
  if (value >= 0 && static_cast<size_t>(value) < options.size()) {
    if (caption->text != options[static_cast<size_t>(value)])
      caption->text = options[static_cast<size_t>(value)];
  } else if (!caption->text.empty()) {
    // Reached when `value` is outside the options, including when there are none.
    caption->text.clear();
  }
}

void Dropdown::BuildList() {
  if (SceneObject* old = list_.Get()) GetRuntime().DestroyImmediate(old);
  Scene& scene = GetScene();
  SceneObject* list = scene.CreateObject("Dropdown List", &Owner());
  const float height = itemHeight * static_cast<float>(options.size());
  RectTransform* rt = list->AddComponent<RectTransform>();
  rt->anchorMin = {0.0f, 0.0f};
  rt->anchorMax = {1.0f, 0.0f};
  rt->pivot = {0.5f, 1.0f};
  rt->anchoredPosition = {0.0f, 0.0f};
  rt->sizeDelta = {0.0f, height};
  list->AddComponent<Image>()->color = listColor;
  for (size_t i = 0; i < options.size(); ++i) {
    SceneObject* item = scene.CreateObject("Item " + std::to_string(i), list);
    RectTransform* irt = item->AddComponent<RectTransform>();
    irt->anchorMin = {0.0f, 1.0f};
    irt->anchorMax = {1.0f, 1.0f};
    irt->pivot = {0.5f, 1.0f};
    // Items hang from the list's top edge: with itemHeight 32, item 2 starts at -64 and is 30
    // tall, leaving a gap of 2.
    irt->anchoredPosition = {0.0f, -itemHeight * static_cast<float>(i)};
    irt->sizeDelta = {-4.0f, itemHeight - 2.0f};
    item->AddComponent<Image>()->color = itemColor;
    DropdownItem* di = item->AddComponent<DropdownItem>();
    di->index = static_cast<int>(i);
    di->dropdown = this;
    SceneObject* label = scene.CreateObject("Label", item);
    label->AddComponent<RectTransform>()->Stretch(6.0f);
    Text* text = label->AddComponent<Text>();
    text->text = options[i];
    text->fontSize = itemFontSize;
    text->color = itemTextColor;
    text->alignment = TextAnchor::MiddleLeft;
    text->wrap = false;
  }
  list_ = list;
  builtFor_ = options.size();
}

void Dropdown::Show() {
  SceneObject* list = list_.Get();
  // The options may have changed since the list was made.
  bool stale = !list || builtFor_ != options.size();
  // `stale` is tested first, so a missing list is never dereferenced.
  for (size_t i = 0; !stale && i < list->ChildCount(); ++i) {
    Text* t = list->Child(i)->GetComponentInChildren<Text>(true);
    stale = !t || t->text != options[i];
  }
  if (stale) BuildList();
  list_.Get()->SetActive(true);
}

void Dropdown::Hide() {
  if (SceneObject* list = list_.Get()) list->SetActive(false);
}

void Dropdown::OnPointerClick(const PointerEventData& data) {
  if (!interactable || !IsActiveAndEnabled() || data.button != 0) return;
  if (IsExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  SceneObject* list = list_.Get();
  // Closes the list only when the component is disabled while its object stays active and neither
  // object is being destroyed.
  if (list && !list->IsDestroying() && !Owner().IsDestroying() && Owner().ActiveInHierarchy())
    list->SetActive(false);
}

void Dropdown::LateFrame() {
  Selectable::LateFrame();
  UpdateCaption();
}

}  // namespace engine
