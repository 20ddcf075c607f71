/*
 * Walks object hierarchies by name in both directions: Find goes down a path step by step, while
 * Relative and FromRoot climb the parents and write the names in reverse. FindStep and StepName
 * must agree on how "[k]" counts, as must FindComponent and ComponentIndex on component indexes.
 * Objects and components being destroyed are left out of these counts.
 */
#include "engine/assets/ObjectPaths.h"

#include <charconv>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

// A literal match comes first, so a child really named "Wheel[1]" wins over the second child named
// "Wheel".
SceneObject* FindStep(const SceneObject& parent, std::string_view step) {
  for (size_t i = 0; i < parent.ChildCount(); ++i) {
    SceneObject* c = parent.Child(i);
    if (!c->IsDestroying() && c->Name() == step) return c;
  }
  // "Name[k]": the k-th child of that name.
  if (step.size() < 3 || step.back() != ']') return nullptr;
  const size_t open = step.rfind('[');
  // At least one character must stand between the brackets: "W[]" has open 1 and size 3, and 3 > 2
  // refuses it.
  if (open == std::string_view::npos || open + 2 > step.size() - 1) return nullptr;
  size_t k = 0;
  const char* first = step.data() + open + 1;
  const char* last = step.data() + step.size() - 1;
  auto [end, ec] = std::from_chars(first, last, k);
  // The whole text between the brackets must be a number that fits, so "[1x]" is refused.
  if (ec != std::errc() || end != last) return nullptr;
  const std::string_view name = step.substr(0, open);
  for (size_t i = 0; i < parent.ChildCount(); ++i) {
    SceneObject* c = parent.Child(i);
    if (c->IsDestroying() || c->Name() != name) continue;
    // k counts down over the matches: for "Wheel[1]" the first Wheel takes k from 1 to 0 and the
    // second is returned.
    if (k-- == 0) return c;
  }
  return nullptr;
}

// Counts the live siblings of the same name that come earlier. Three children named Wheel become
// "Wheel", "Wheel[1]" and "Wheel[2]", which FindStep reads back. An object without a parent gets
// its bare name.
std::string StepName(const SceneObject& object) {
  const SceneObject* parent = object.Parent();
  if (!parent) return object.Name();
  size_t before = 0;
  for (size_t i = 0; i < parent->ChildCount(); ++i) {
    const SceneObject* c = parent->Child(i);
    if (c == &object) break;
    if (!c->IsDestroying() && c->Name() == object.Name()) ++before;
  }
  return before == 0 ? object.Name() : object.Name() + "[" + std::to_string(before) + "]";
}

}  // namespace

SceneObject* ObjectPaths::Find(const SceneObject& from, std::string_view path) {
  const SceneObject* o = &from;
  size_t start = 0;
  while (o && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view step = path.substr(start, end - start);
    // Empty steps are skipped, so "Body//Wheel" and "/Body/Wheel" both read as "Body/Wheel".
    if (!step.empty()) o = FindStep(*o, step);
    start = end + 1;
  }
  return const_cast<SceneObject*>(o);
}

std::string ObjectPaths::Relative(const SceneObject& ancestor, const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  // The ancestor itself is left out. If it is not above the object, the climb ends at the scene
  // root and the path starts there.
  for (const SceneObject* o = &object; o && o != &ancestor; o = o->Parent()) chain.push_back(o);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += StepName(**it);
  }
  return path;
}

// Starts with the root's own name and adds no "[k]", so siblings of the same name give the same
// text and Find cannot be relied on to read it back.
std::string ObjectPaths::FromRoot(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o; o = o->Parent()) chain.push_back(o);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->Name();
  }
  return path;
}

Component* ObjectPaths::FindComponent(const SceneObject& object, const TypeInfo& type, size_t index) {
  for (size_t i = 0; i < object.ComponentCount(); ++i) {
    Component* c = object.ComponentAt(i);
    if (c->IsDestroying() || !c->Type() || !c->Type()->IsA(type)) continue;
    if (index-- == 0) return c;
  }
  return nullptr;
}

// Counts by the component's own type, so FindComponent must be given that same type for the index
// to lead back to it.
size_t ObjectPaths::ComponentIndex(const Component& component) {
  const SceneObject& owner = component.Owner();
  size_t before = 0;
  for (size_t i = 0; i < owner.ComponentCount(); ++i) {
    const Component* c = owner.ComponentAt(i);
    if (c == &component) break;
    if (!c->IsDestroying() && c->Type() && component.Type() && c->Type()->IsA(*component.Type())) ++before;
  }
  return before;
}

}  // namespace engine
