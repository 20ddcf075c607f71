#pragma once
#include "engine/core/SceneObject.h"

namespace Zavrin {

struct TransformExtensions {
  // Whether `parent` is a proper ancestor of `tr`.
  static bool CheckParent(const engine::SceneObject& tr, const engine::SceneObject* parent) {
    for (const engine::SceneObject* p = tr.Parent(); p; p = p->Parent())
      if (p == parent) return true;
    return false;
  }

  // The vertical anchored position of a UI rectangle, keeping the horizontal one.
  template <typename RectT>
  static void SetAnchoredY(RectT& transform, float y) {
    auto position = transform.AnchoredPosition();
    position.y = y;
    transform.SetAnchoredPosition(position);
  }

  // The T on the highest ancestor of `tr` that has one (`tr` itself is not looked at).
  template <typename T>
  static T* GetTopmostParentComponent(const engine::SceneObject& tr) {
    T* found = nullptr;
    for (const engine::SceneObject* p = tr.Parent(); p; p = p->Parent())
      if (T* t = p->GetComponent<T>()) found = t;
    return found;
  }
};

}  // namespace Zavrin
