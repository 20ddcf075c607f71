#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {
Runtime* g_current = nullptr;
}

// Becomes current before the first scene is made, so code reached from CreateScene already finds
// this instance through Current().
Runtime::Runtime() {
  if (g_current) log::ErrorText("A second Runtime was created while one runs; the newest one is current");
  g_current = this;
  Time::Mutable() = Time::State{};  // every run starts its clocks at zero
  active_ = &CreateScene("Untitled");
}

Runtime::~Runtime() {
  while (!scenes_.empty()) {
    Scene& s = *scenes_.back();
    ForEachSystem([&s](RuntimeSystem& system) { system.SceneUnloading(s); });
    s.Clear();
    scenes_.pop_back();
  }
  tasks_.StopEverything();
  if (g_current == this) g_current = nullptr;
}

Runtime* Runtime::Current() { return g_current; }

// --- scenes ----------------------------------------------------------------------------------------

Scene& Runtime::PersistentScene() {
  // Made on first use. The cached pointer stays valid because UnloadScene refuses this scene, so
  // it lives until the Runtime itself ends.
  if (!persistent_) persistent_ = &CreateScene("DontDestroyOnLoad");
  return *persistent_;
}

Scene& Runtime::CreateScene(std::string name, bool live) {
  // Each scene sits in its own heap block, so the returned reference and the stored scene pointers
  // survive growth of the vector.
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), live));
  return *scenes_.back();
}

void Runtime::SetActiveScene(Scene& scene) {
  if (!scene.IsLive()) {
    log::Error("Scene \"{}\" stores templates and cannot be the active scene", scene.Name());
    return;
  }
  active_ = &scene;
}

void Runtime::UnloadScene(Scene& scene) {
  if (&scene == persistent_) {
    log::ErrorText("The scene of objects that survive loads cannot be unloaded");
    return;
  }
  ForEachSystem([&scene](RuntimeSystem& system) { system.SceneUnloading(scene); });
  scene.Clear();
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  const bool wasActive = active_ == &scene;
  scenes_.erase(it);
  if (wasActive) {
    active_ = nullptr;
    for (const auto& s : scenes_)
      if (s->IsLive() && s.get() != persistent_) active_ = s.get();
    if (!active_) active_ = &CreateScene("Untitled");
  }
}

// Moves the whole tree the object belongs to, not just the object. Only ownership changes hands:
// the objects keep their addresses and ids, so references to them stay valid.
void Runtime::DontDestroyOnLoad(SceneObject& object) {
  SceneObject& root = object.Root();
  Scene& from = root.GetScene();
  Scene& to = PersistentScene();
  if (&from == &to) return;
  auto it =
      std::find_if(from.roots_.begin(), from.roots_.end(), [&](const auto& p) { return p.get() == &root; });
  if (it == from.roots_.end()) return;
  std::unique_ptr<SceneObject> moved = std::move(*it);
  from.roots_.erase(it);
  to.roots_.push_back(std::move(moved));
  // The whole subtree now belongs to the persistent scene.
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Each object keeps its own scene pointer, and one left behind would dangle once the old scene
    // is unloaded.
    o->scene_ = &to;
    for (const auto& c : o->children_) stack.push_back(c.get());
  }
}

void Runtime::MarkLevelLoaded() {
  Time::State& t = Time::Mutable();
  // Stamps with the clock that is valid now: inside a physics step fixedTime has already advanced,
  // while time still holds the previous frame's value.
  t.levelLoadTime = t.inPhysicsStep ? t.fixedTime : t.time;
}

// Searches the live scenes in creation order and returns the first match; template scenes are
// skipped.
SceneObject* Runtime::FindWithTag(std::string_view tag) const {
  for (const auto& s : scenes_)
    if (s->IsLive())
      if (SceneObject* o = s->FindWithTag(tag)) return o;
  return nullptr;
}

// --- hook lists ------------------------------------------------------------------------------------

void Runtime::ListAdd(int list, Component* c) {
  // The component remembers its own index in each list, negative when absent. That makes adding
  // twice harmless and lets ListRemove work without a search.
  int32_t& slot = c->hookSlots_[list];
  if (slot >= 0) return;
  slot = static_cast<int32_t>(lists_[list].items.size());
  lists_[list].items.push_back(c);
}

void Runtime::ListRemove(int list, Component* c) {
  int32_t& slot = c->hookSlots_[list];
  if (slot < 0) return;
  List& l = lists_[list];
  if (l.iterating > 0) {
    l.items[slot] = nullptr;  // leave a hole; the list closes up after the pass
    l.holes = true;
  } else {
    // Outside a pass the last entry fills the gap, so removal takes constant time but does not
    // keep the order. The component may itself be the last entry, which is why its slot is reset
    // to -1 only after this.
    Component* last = l.items.back();
    l.items[slot] = last;
    last->hookSlots_[list] = slot;
    l.items.pop_back();
  }
  slot = -1;
}

void Runtime::CompactList(int list) {
  List& l = lists_[list];
  // Nested passes over one list share its holes, so only the outermost may close them; moving
  // entries earlier would make an outer loop skip or repeat components.
  if (!l.holes || l.iterating > 0) return;
  size_t out = 0;
  for (size_t i = 0; i < l.items.size(); ++i) {
    Component* c = l.items[i];
    if (!c) continue;
    // Survivors keep their relative order, and each stored index must follow its entry or a later
    // ListRemove would hit the wrong component.
    c->hookSlots_[list] = static_cast<int32_t>(out);
    l.items[out++] = c;
  }
  l.items.resize(out);
  l.holes = false;
}

template <typename F>
void Runtime::ForEachIn(int list, F f) {
  // The vector may grow while f runs, so entries are read by index each time and no iterator is
  // held.
  List& l = lists_[list];
  ++l.iterating;
  const size_t count = l.items.size();  // components enabled during the pass wait for the next one
  for (size_t i = 0; i < count; ++i)
    if (Component* c = l.items[i]) f(c);
  --l.iterating;
  CompactList(list);
}

void Runtime::RunStarts() {
  // A start may create components that need starting too; a few passes settle any sane chain.
  for (int pass = 0; pass < 8 && !lists_[kListStart].items.empty(); ++pass) {
    ForEachIn(kListStart, [this](Component* c) {
      // Removed before OnStart runs, so a component that disables and re-enables itself there is
      // not queued again: started_ is already true.
      ListRemove(kListStart, c);
      c->started_ = true;
      c->OnStart();
    });
  }
}

void Runtime::RunHook(int list, void (Component::*hook)()) {
  ForEachIn(list, [hook](Component* c) {
    // Skips components that are live but have not had OnStart. One enabled during the PerFrame
    // pass is already in the late list when LateFrame runs, but has to wait for the next
    // RunStarts.
    if (c->started_) (c->*hook)();
  });
}

// --- the loop --------------------------------------------------------------------------------------

void Runtime::SetMaxStepsPerFrame(int steps) {
  // With a limit of 0 the loop in Frame would drop its whole backlog before the first step, and a
  // negative limit would never be reached and so cap nothing.
  if (steps < 1) {
    log::Error("Max physics steps per frame {} refused: it must be at least 1", steps);
    return;
  }
  maxStepsPerFrame_ = steps;
}

void Runtime::AddSystem(RuntimeSystem* system) {
  if (system && std::find(systems_.begin(), systems_.end(), system) == systems_.end())
    systems_.push_back(system);  // past the count of any pass under way, so it waits for the next
}

void Runtime::RemoveSystem(RuntimeSystem* system) {
  if (!system) return;
  if (systemPasses_ > 0) {
    std::replace(systems_.begin(), systems_.end(), system, static_cast<RuntimeSystem*>(nullptr));
    systemHoles_ = true;
  } else {
    std::erase(systems_, system);
  }
}

template <typename F>
void Runtime::ForEachSystem(F f) {
  // By index up to the count at the start: the list may grow (and move) or get holes under the pass.
  ++systemPasses_;
  const size_t count = systems_.size();
  for (size_t i = 0; i < count; ++i)
    if (RuntimeSystem* system = systems_[i]) f(*system);
  if (--systemPasses_ == 0 && systemHoles_) {
    std::erase(systems_, nullptr);
    systemHoles_ = false;
  }
}

void Runtime::NotifyApplicationFocus(bool focused) {
  ForEachSystem([focused](RuntimeSystem& system) { system.ApplicationFocus(focused); });
  ForEachIn(kListFocus, [focused](Component* c) { c->OnApplicationFocus(focused); });
}

// One frame, in this order, always:
//  1. The clocks advance: real time by the frame's real duration, game time by that times the time
//     scale (so a scale of 0 pauses the simulation but not real-time waits).
//  2. Input: the systems poll their devices.
//  3. Physics steps at the fixed step while the accumulator holds one, at most MaxStepsPerFrame; a
//     longer backlog is dropped so a slow frame cannot snowball. Each step: pending OnStart, the
//     PerPhysicsStep hooks (all driving, AI and damage intake), the systems' PhysicsStep (the
//     physics world step with its collision and trigger reports, buffered during the step and
//     dispatched after it), tasks waiting for the physics step, the destroy flush, then the
//     systems' AfterPhysicsStep, which read what the step left (telemetry).
//  4. Pending OnStart, the PerFrame hooks, the resumable tasks, the LateFrame hooks, the destroy flush.
//  5. Render, then audio, then tasks waiting for the end of the frame, and a last destroy flush.
// Simulation lives in 3 only; sound, particles, lights, camera and HUD read its state in 4. Systems
// run in the order they were added; one added during a pass joins from the next pass, one removed
// before its turn is skipped.
void Runtime::Frame(double realSeconds) {
  if (!(realSeconds >= 0) || !std::isfinite(realSeconds)) {
    log::Error("Frame time {} refused; the frame runs with no time passing", realSeconds);
    realSeconds = 0;
  }
  Time::State& t = Time::Mutable();
  ++t.frameCount;
  ++stats_.frames;
  t.unscaledDeltaTime = static_cast<float>(realSeconds);
  t.realtime += realSeconds;
  double scaled = realSeconds * t.timeScale;

  ForEachSystem([](RuntimeSystem& system) { system.BeginFrame(); });

  accumulator_ += scaled;
  const double step = t.fixedDeltaTime;
  int steps = 0;
  while (accumulator_ + 1e-9 >= step) {
    if (steps == maxStepsPerFrame_) {
      const double backlog = std::floor((accumulator_ + 1e-9) / step);
      stats_.droppedSteps += static_cast<uint64_t>(backlog);
      accumulator_ -= backlog * step;
      scaled -= backlog * step;
      break;
    }
    t.inPhysicsStep = true;
    t.fixedTime += step;
    RunStarts();
    RunHook(kListPhysics, &Component::PerPhysicsStep);
    const float fixedStep = static_cast<float>(step);
    ForEachSystem([fixedStep](RuntimeSystem& system) { system.PhysicsStep(fixedStep); });
    tasks_.ResumeAfterPhysicsStep();
    FlushDestroyed();
    ForEachSystem([fixedStep](RuntimeSystem& system) { system.AfterPhysicsStep(fixedStep); });
    t.inPhysicsStep = false;
    accumulator_ -= step;
    ++steps;
  }
  if (accumulator_ < 0) accumulator_ = 0;
  stats_.stepsLastFrame = steps;
  stats_.physicsSteps += static_cast<uint64_t>(steps);

  t.deltaTime = static_cast<float>(scaled);
  t.time += scaled;

  RunStarts();
  RunHook(kListFrame, &Component::PerFrame);
  tasks_.ResumeFrame(t.frameCount, t.time, t.realtime);
  RunHook(kListLate, &Component::LateFrame);
  FlushDestroyed();

  ForEachSystem([](RuntimeSystem& system) { system.Render(); });
  ForEachSystem([](RuntimeSystem& system) { system.UpdateAudio(); });
  tasks_.ResumeEndOfFrame();
  FlushDestroyed();
}

// --- activation ------------------------------------------------------------------------------------

void Runtime::ObjectActivationChanged(SceneObject& object) {
  // A root has no parent to switch it off, so it counts as having an active one.
  const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
  PropagateActive(object, parentActive);
}

void Runtime::PropagateActive(SceneObject& root, bool parentActive) {
  // First every flag in the subtree, then the hooks, so an OnCreate that looks at its children sees
  // them as they will be.
  // The lists are kept between calls (a pooled effect switches on and off all race long); a call
  // from inside an activation hook finds them taken and makes its own.
  ActivationScratch scratch = std::move(activationScratch_);
  std::vector<std::pair<SceneObject*, bool>>& changed = scratch.changed;
  std::vector<std::pair<SceneObject*, bool>>& stack = scratch.stack;
  std::vector<ObjectId>& ids = scratch.ids;
  changed.clear();
  stack.clear();
  ids.clear();
  stack.push_back({&root, parentActive});
  while (!stack.empty()) {
    auto [o, pActive] = stack.back();
    stack.pop_back();
    const bool now = pActive && o->activeSelf_ && o->scene_->live_ && !o->destroyPending_;
    if (now != o->activeInHierarchy_) {
      o->activeInHierarchy_ = now;
      if (!o->constructing_) changed.push_back({o, now});
    }
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back({it->get(), now});
  }
  for (auto& [o, now] : changed) ids.push_back(o->Id());
  for (size_t i = 0; i < ids.size(); ++i) {
    auto* o = static_cast<SceneObject*>(Object::Resolve(ids[i]));
    if (!o || o->activeInHierarchy_ != changed[i].second) continue;  // gone or flipped back meanwhile
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component& c = *o->components_[k];
      if (changed[i].second) {
        Activate(c);
      } else {
        Deactivate(c);
      }
    }
  }
  if (scratch.changed.capacity() >= activationScratch_.changed.capacity())
    activationScratch_ = std::move(scratch);
}

void Runtime::Activate(Component& c) {
  if (c.destroyPending_) return;
  if (!c.created_) {
    // Set before the call so OnCreate runs once even if it leads back here. A disabled component
    // on an active object still gets its OnCreate.
    c.created_ = true;
    c.OnCreate();
  }
  // OnCreate may have disabled, enabled or destroyed the component or switched its object off, so
  // everything is checked afresh.
  if (c.enabled_ && !c.live_ && !c.destroyPending_ && c.owner_->activeInHierarchy_) Enable(c);
}

// Switching the object off stops the component's tasks. Disabling just the component goes straight
// to Disable and leaves them running.
void Runtime::Deactivate(Component& c) {
  tasks_.StopAll(&c);
  if (c.live_) Disable(c);
}

void Runtime::Enable(Component& c) {
  c.live_ = true;
  if (c.hooks_ & kHookPerFrame) ListAdd(kListFrame, &c);
  if (c.hooks_ & kHookLateFrame) ListAdd(kListLate, &c);
  if (c.hooks_ & kHookPerPhysicsStep) ListAdd(kListPhysics, &c);
  if (c.hooks_ & kHookApplicationFocus) ListAdd(kListFocus, &c);
  // OnStart comes once in a component's life: one disabled before it ran queues again here, one
  // that has started does not.
  if (!c.started_) ListAdd(kListStart, &c);
  c.OnEnable();
}

void Runtime::Disable(Component& c) {
  c.live_ = false;
  // Leaves the lists before OnDisable, so a handler that enables the component again gets clean
  // new entries.
  for (int list = 0; list < kListCount; ++list) ListRemove(list, &c);
  c.OnDisable();
}

void Runtime::ComponentAdded(Component& c) {
  // Nothing is lost by returning: EndConstruction or PropagateActive activates the component when
  // its object is ready.
  if (c.owner_->constructing_ || !c.owner_->activeInHierarchy_) return;
  Activate(c);
}

void Runtime::ComponentEnabledChanged(Component& c) {
  if (!c.created_ || c.destroyPending_ || c.owner_->constructing_ || !c.owner_->activeInHierarchy_) return;
  if (c.enabled_ && !c.live_) {
    Enable(c);
  } else if (!c.enabled_ && c.live_) {
    Disable(c);
  }
}

// --- construction and copies ------------------------------------------------------------------------

void Runtime::BeginConstruction() { ++constructionDepth_; }

void Runtime::EndConstruction() {
  if (constructionDepth_ == 0) {
    log::ErrorText("EndConstruction without BeginConstruction");
    return;
  }
  // Only the outermost bracket runs the hooks, so an Instantiate inside a larger construction
  // waits for the whole.
  if (--constructionDepth_ > 0) return;
  std::vector<ObjectId> built;
  // Taken out of the member first, because an OnCreate may instantiate and so fill and finish a
  // batch of its own.
  built.swap(constructed_);
  for (ObjectId id : built)
    if (auto* o = static_cast<SceneObject*>(Object::Resolve(id))) o->constructing_ = false;
  // Creation order: parents before children, every OnCreate before any OnStart.
  for (ObjectId id : built) {
    auto* o = static_cast<SceneObject*>(Object::Resolve(id));
    if (!o || !o->activeInHierarchy_ || o->destroyPending_) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) Activate(*o->components_[k]);
  }
}

// Puts an existing tree under the open bracket, parents first. Objects already marked are not
// listed twice, but their children are still visited.
void Runtime::JoinConstruction(SceneObject& root) {
  if (constructionDepth_ == 0) {
    log::ErrorText("JoinConstruction outside BeginConstruction");
    return;
  }
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->constructing_) {
      o->constructing_ = true;
      constructed_.push_back(o->Id());
    }
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
}

SceneObject* Runtime::CloneTree(const SceneObject& src, Scene& scene, SceneObject* parent,
                                std::vector<std::pair<const Component*, Component*>>& pairs,
                                RefRemap& remap) {
  SceneObject* o = scene.CreateObject(src.Name(), parent);
  o->tag_ = src.tag_;
  o->layer_ = src.layer_;
  o->localPosition_ = src.localPosition_;
  o->localRotation_ = src.localRotation_;
  o->localScale_ = src.localScale_;
  o->PoseChanged();
  o->SetActive(src.activeSelf_);
  // Records original to copy for objects here and for components below, so that CopyFields can
  // point references within the tree at the copies.
  remap.ids[src.Id()] = o->Id();
  for (const auto& c : src.components_) {
    if (c->destroyPending_) continue;
    const TypeInfo* type = c->type_;
    if (!type || !type->create) {
      log::Error("[{}] a component cannot be copied: its type is not registered", src.Name());
      continue;
    }
    std::unique_ptr<Component> copy(static_cast<Component*>(type->create().release()));
    // Set before the component is attached, so the activation code finds the final value.
    copy->enabled_ = c->enabled_;
    Component* raw = o->AddComponent(std::move(copy), type, type->hooks);
    remap.ids[c->Id()] = raw->Id();
    pairs.push_back({c.get(), raw});
  }
  for (const auto& child : src.children_)
    if (!child->destroyPending_) CloneTree(*child, scene, o, pairs, remap);
  return o;
}

// Copies into the parent's scene, or the active one without a parent. The bracket makes OnCreate
// wait until the fields are filled in.
SceneObject* Runtime::Instantiate(const SceneObject& original, SceneObject* parent) {
  Scene& scene = parent ? parent->GetScene() : ActiveScene();
  BeginConstruction();
  std::vector<std::pair<const Component*, Component*>> pairs;
  RefRemap remap;
  SceneObject* root = CloneTree(original, scene, parent, pairs, remap);
  // Fields last, once every object and component of the copy exists to be pointed at.
  for (auto& [src, dst] : pairs) TypeRegistry::CopyFields(*src->Type(), *src, *dst, remap);
  EndConstruction();
  return root;
}

SceneObject* Runtime::Instantiate(const SceneObject& original, const Vector3& position,
                                  const Quaternion& rotation, SceneObject* parent) {
  Scene& scene = parent ? parent->GetScene() : ActiveScene();
  BeginConstruction();
  std::vector<std::pair<const Component*, Component*>> pairs;
  RefRemap remap;
  SceneObject* root = CloneTree(original, scene, parent, pairs, remap);
  // Placed before the bracket closes, so OnCreate already sees the final pose instead of the
  // original's.
  root->SetPositionAndRotation(position, rotation);
  for (auto& [src, dst] : pairs) TypeRegistry::CopyFields(*src->Type(), *src, *dst, remap);
  EndConstruction();
  return root;
}

// --- destruction -----------------------------------------------------------------------------------

void Runtime::Destroy(SceneObject* object) {
  // The flag keeps an object from being queued twice. Its activation is left alone, so it goes on
  // receiving hooks until the flush.
  if (!object || object->destroyPending_) return;
  object->destroyPending_ = true;
  destroyQueue_.push_back(object->Id());
}

void Runtime::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  destroyQueue_.push_back(component->Id());
}

void Runtime::FlushDestroyed() {
  // OnDestroy handlers may destroy more; keep going until the queue stays empty.
  while (!destroyQueue_.empty()) {
    // Swapping lets handlers add to an empty queue while this batch is walked, and both vectors
    // keep their storage for reuse.
    destroyScratch_.swap(destroyQueue_);
    for (ObjectId id : destroyScratch_) {
      // If a parent and its child are both queued, the parent's turn frees the child; the child's
      // id then resolves to null, both casts fail and it is skipped.
      Object* o = Object::Resolve(id);
      if (auto* so = dynamic_cast<SceneObject*>(o)) {
        DestroyObjectNow(*so);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(*c);
      }
    }
    destroyScratch_.clear();
  }
}

// Runs the hooks and frees the subtree before returning, so the caller's pointer is dead
// afterwards. An object already queued may be passed; its queued id then resolves to null.
void Runtime::DestroyImmediate(SceneObject* object) {
  if (object) DestroyObjectNow(*object);
}

void Runtime::DestroyImmediate(Component* component) {
  if (component) DestroyComponentNow(*component);
}

void Runtime::MarkDestroying(SceneObject& object) {
  // Marked across the subtree before any hook runs, so handlers can neither reactivate a part of
  // it nor queue it again.
  object.destroyPending_ = true;
  for (const auto& child : object.children_) MarkDestroying(*child);
}

void Runtime::RunOnDestroy(SceneObject& object) {
  for (size_t k = 0; k < object.components_.size(); ++k) {
    Component& c = *object.components_[k];
    tasks_.StopAll(&c);
    c.destroyPending_ = true;
    // A component whose OnCreate never ran, for example on an object that was never active, gets
    // no OnDestroy either.
    if (c.created_) c.OnDestroy();
    tasks_.StopAll(&c);  // in case OnDestroy started one
  }
  for (size_t i = 0; i < object.children_.size(); ++i) RunOnDestroy(*object.children_[i]);
}

void Runtime::DestroyObjectNow(SceneObject& object) {
  const ObjectId id = object.Id();
  MarkDestroying(object);
  PropagateActive(object, false);  // OnDisable across the subtree
  // A hook may have destroyed this very object, so the id is tested before the reference is
  // touched again.
  if (!Object::Resolve(id)) return;
  // Parents come before children, and nothing is freed until the whole subtree has been told, so
  // an OnDestroy can still reach its relatives.
  RunOnDestroy(object);
  if (!Object::Resolve(id)) return;
  Scene& scene = *object.scene_;
  auto& holder = object.parent_ ? object.parent_->children_ : scene.roots_;
  auto it = std::find_if(holder.begin(), holder.end(), [&](const auto& p) { return p.get() == &object; });
  if (it != holder.end()) holder.erase(it);  // frees the subtree
}

void Runtime::DestroyComponentNow(Component& c) {
  const ObjectId id = c.Id();
  c.destroyPending_ = true;
  tasks_.StopAll(&c);
  if (c.live_) Disable(c);
  // Disable has already done this for a live component; for others it is a cheap no-op that
  // ensures no list keeps a pointer to freed memory.
  for (int list = 0; list < kListCount; ++list) ListRemove(list, &c);
  if (c.created_) c.OnDestroy();
  if (!Object::Resolve(id)) return;
  tasks_.StopAll(&c);
  auto& comps = c.owner_->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != comps.end()) comps.erase(it);
}

}  // namespace engine
