/*
 * Turns a parsed scene or template document into live objects, in portions the caller sizes. The
 * constructor checks the top level and stacks the root entries; Step then works through three
 * phases in order: objects with their components, component fields, and template overrides in two
 * passes. Fields wait for the first phase to end because their references look up ids that are
 * registered there. Waiting work refers to objects by id and to JSON by pointer into document_, so
 * objects may vanish between steps but the document must stay unchanged. Roots can be held
 * inactive until ActivateRoots.
 */
#include "engine/assets/SceneBuilder.h"

#include <algorithm>
#include <initializer_list>

#include "engine/assets/FileAssetStore.h"
#include "engine/assets/ObjectPaths.h"
#include "engine/assets/TagTable.h"
#include "engine/assets/Template.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

constexpr int kFormat = 1;

bool OneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Returns null for a missing key, which lets callers test and use an optional key in one step. It
// also gives null for a value that is not an object, since find() then returns end().
const Json* Member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

// The reader is given the address of ids_, the table that RegisterId fills during the build, so
// ids added later are visible to it. Each early return below leaves before valid_ is set to true.
SceneBuilder::SceneBuilder(Scene& scene, std::string file, Json document, AssetStore* store)
    : scene_(scene), document_(std::move(document)), store_(store), reader_(std::move(file), store, &ids_) {
  if (!document_.is_object()) {
    reader_.Problem("", "expected a scene file {\"objects\": [...]} or a template file {\"root\": {...}}");
    return;
  }
  for (auto it = document_.begin(); it != document_.end(); ++it) {
    // An unknown key is reported but does not stop the load.
    if (!OneOf(it.key(), {"format", "objects", "root"})) reader_.Problem(it.key(), "unknown key");
  }
  if (const Json* format = Member(document_, "format")) {
    // A number written as 1.0 is a float to the parser and is reported here, though the load goes
    // on.
    if (!format->is_number_integer() || format->get<int64_t>() < 1) {
      reader_.Problem("format", "expected a format number");
    } else if (format->get<int64_t>() > kFormat) {
      reader_.Problem("format", "format " + JsonExcerpt(*format) + " is newer than this reader (" +
                                    std::to_string(kFormat) + "); reading what it can");
    }
  }
  const Json* objects = Member(document_, "objects");
  const Json* root = Member(document_, "root");
  if (objects && root) {
    reader_.Problem("", "a file holds either \"objects\" (a scene) or \"root\" (a template), not both");
    return;
  }
  if (objects) {
    if (!objects->is_array()) {
      reader_.Problem("objects", "expected a list of objects");
      return;
    }
    // Entries are taken from the back of the stack, so they are pushed in reverse: for [A, B], B
    // goes in first and A is built first.
    for (auto it = objects->rbegin(); it != objects->rend(); ++it) stack_.push_back({&*it, {}, true});
  } else if (root) {
    if (!root->is_object()) {
      reader_.Problem("root", "expected an object");
      return;
    }
    isTemplate_ = true;
    stack_.push_back({root, {}, true});
  } else {
    reader_.Problem("", "expected a scene file {\"objects\": [...]} or a template file {\"root\": {...}}");
    return;
  }
  valid_ = true;
  // Only the roots are on the stack at this point, and CountWork walks down to their children
  // itself.
  for (const Pending& p : stack_) CountWork(*p.entry);
}

bool SceneBuilder::LoadText(Scene& scene, std::string file, std::string_view text, AssetStore* store) {
  LoadResult<Json> parsed = ParseJson(text);
  if (!parsed) {
    log::Error("{}: malformed JSON at {}", file, parsed.Error());
    return false;
  }
  Json& json = parsed.Value();
  Runtime& runtime = scene.GetRuntime();
  // Construction begins only after the text has parsed, so the early return above needs no
  // matching EndConstruction. The bracket covers both the builder's constructor and the build.
  runtime.BeginConstruction();
  SceneBuilder builder(scene, std::move(file), std::move(json), store);
  if (builder.Valid()) builder.BuildAll();
  runtime.EndConstruction();
  // Validity is settled by the constructor's look at the top level. A bad entry found while
  // building is reported and skipped, and the result is still true.
  return builder.Valid();
}

bool SceneBuilder::LoadFile(Scene& scene, FileAssetStore& store, std::string_view path) {
  std::string text, reason;
  if (!store.ReadText(path, text, reason)) {
    log::Error("{}: not loaded: {}", path, reason);
    return false;
  }
  return LoadText(scene, std::string(path), text, &store);
}

// Adds up the units that Step will spend: one for the entry, one per component for its field job,
// and two for a non-empty override list, which is applied in two passes. An entry with three
// components, overrides and no children counts 1 + 3 + 2 = 6. The same goes for its descendants.
// Any new kind of work in Step needs its share here, or Progress drifts.
void SceneBuilder::CountWork(const Json& entry) {
  // A list of entries still to count rather than recursion: the depth of a hierarchy is the file's.
  std::vector<const Json*> pending{&entry};
  while (!pending.empty()) {
    const Json& e = *pending.back();
    pending.pop_back();
    total_ += 1;
    // An entry that is not an object still costs its one unit, because BuildEntry takes it off the
    // stack to report it.
    if (!e.is_object()) continue;
    if (const Json* c = Member(e, "components"); c && c->is_array()) total_ += c->size();
    if (const Json* o = Member(e, "overrides"); o && o->is_array() && !o->empty()) total_ += 2;
    if (const Json* children = Member(e, "children"); children && children->is_array())
      for (const Json& child : *children) pending.push_back(&child);
  }
}

// overridesDone_ counts both passes, so it ends at twice the number of override jobs.
bool SceneBuilder::Done() const {
  return stack_.empty() && fieldsDone_ == fields_.size() && overridesDone_ == 2 * overrides_.size();
}

float SceneBuilder::Progress() const {
  // Nothing was counted for an empty scene or a refused document, and dividing by zero has to be
  // avoided.
  if (total_ == 0) return Done() ? 1.0f : 0.0f;
  return std::min(1.0f, static_cast<float>(done_) / static_cast<float>(total_));
}

// Does up to `budget` units, where a unit is one object with its components, one component's
// fields or one pass over an instance's overrides, however large. Returns true once all work is
// done; further calls then do nothing and return true again.
bool SceneBuilder::Step(size_t budget) {
  Runtime& runtime = scene_.GetRuntime();
  runtime.BeginConstruction();
  while (budget > 0 && !Done()) {
    --budget;
    ++done_;
    if (!stack_.empty()) {
      // Copied before the pop because BuildEntry pushes children onto the same stack, which would
      // leave a reference dangling.
      Pending p = stack_.back();
      stack_.pop_back();
      BuildEntry(p);
    } else if (fieldsDone_ < fields_.size()) {
      // Reached only with an empty stack, when each id in the file has been registered, so a field
      // may refer to an object listed after its own.
      ReadFields(fields_[fieldsDone_++]);
    } else {
      // Renames go in a second pass: every path and reference reads with the template's names.
      const size_t n = overridesDone_++;
      // With 3 jobs, n runs from 0 to 5: 0 to 2 take jobs 0 to 2 without renames, 3 to 5 take the
      // same jobs for renames only. The list cannot be empty here, since Done() would have ended
      // the loop.
      ApplyOverrides(overrides_[n % overrides_.size()], n >= overrides_.size());
    }
  }
  runtime.EndConstruction();
  // Refused components and entries were counted but never became jobs, so done_ can end below
  // total_. Levelling them makes Progress report 1.
  if (Done()) done_ = total_;
  return Done();
}

std::vector<SceneObject*> SceneBuilder::Roots() const {
  std::vector<SceneObject*> out;
  // A root destroyed since it was built no longer resolves and is left out.
  for (const auto& [id, active] : roots_)
    if (auto* o = static_cast<SceneObject*>(Object::Resolve(id))) out.push_back(o);
  return out;
}

void SceneBuilder::ActivateRoots() {
  // Without holding, the flags in roots_ are not kept up to date: a plain root with "active":
  // false was switched off directly while its flag stayed true. Going on would switch it on again.
  if (!hold_) return;
  for (const auto& [id, active] : roots_)
    if (auto* o = static_cast<SceneObject*>(Object::Resolve(id))) o->SetActive(active);
}

// Names an entry for messages when no object was made from it, so the name comes from the JSON and
// the rest from the parent.
std::string SceneBuilder::PathOf(SceneObject* parent, const Json& e) const {
  std::string name = "(unnamed)";
  if (const Json* n = e.is_object() ? Member(e, "name") : nullptr; n && n->is_string())
    name = n->get<std::string>();
  return parent ? ObjectPaths::FromRoot(*parent) + "/" + name : name;
}

// --- objects ---------------------------------------------------------------------------------------

void SceneBuilder::BuildEntry(const Pending& p) {
  SceneObject* parent = nullptr;
  // An empty parent id means a root. An id that no longer resolves means the parent was destroyed
  // between steps, and the entry is dropped along with its children, which are not on the stack
  // yet.
  if (!p.parent.IsNone()) {
    parent = static_cast<SceneObject*>(Object::Resolve(p.parent));
    if (!parent) return;  // its parent is gone
  }
  const Json& e = *p.entry;
  if (!e.is_object()) {
    reader_.SetObjectText(parent ? ObjectPaths::FromRoot(*parent) : "");
    reader_.Problem("", "expected an object entry {\"name\": ...}, found " + JsonExcerpt(e));
    return;
  }
  SceneObject* o =
      Member(e, "template") ? BuildInstance(e, parent, p.isRoot) : BuildPlain(e, parent, p.isRoot);
  // When a template could not be copied there is no object to hang the children on, so they are
  // skipped too.
  if (o) PushChildren(e, *o);
}

void SceneBuilder::PushChildren(const Json& e, SceneObject& parent) {
  const Json* children = Member(e, "children");
  if (!children) return;
  if (!children->is_array()) {
    reader_.SetObject(&parent);
    reader_.Problem("children", "expected a list of objects");
    return;
  }
  // Reversed like the roots, so building runs depth first in file order: the first child and all
  // its descendants come before the second child, and all of them before the parent's next
  // sibling.
  for (auto it = children->rbegin(); it != children->rend(); ++it)
    stack_.push_back({&*it, parent.Id(), false});
}

SceneObject* SceneBuilder::BuildPlain(const Json& e, SceneObject* parent, bool isRoot) {
  std::string name = "Object";
  const Json* n = Member(e, "name");
  if (n && n->is_string()) name = n->get<std::string>();
  SceneObject* o = scene_.CreateObject(name, parent);
  if (isRoot) {
    // Held roots are switched off before anything is added, so no component can start early; the
    // file's flag waits in roots_.
    if (hold_) o->SetActive(false);
    // True stands for a file that says nothing about "active"; SetActiveFlag replaces it for a
    // held root.
    roots_.push_back({o->Id(), true});
  }
  reader_.SetObject(o);
  // Reported only now because the reader needs the object to say where the problem is. The object
  // keeps the name "Object".
  if (n && !n->is_string()) reader_.Problem("name", "expected a string, found " + JsonExcerpt(*n));
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& key = it.key();
    if (OneOf(key, {"name", "id", "components", "children"})) continue;
    if (!ReadProperty(*o, key, it.value())) reader_.Problem(key, "unknown key");
  }
  RegisterId(e, *o, "object");
  // Components come after the properties, so they are added to an object that already has its tag,
  // layer and transform.
  if (const Json* list = Member(e, "components")) BuildComponents(*o, *list);
  return o;
}

// Copies a template into the scene and lays the entry's own keys over the copy. Returns null, with
// the problem reported, when the template cannot be used. Components listed in the entry are added
// to those the copy brought along, and its children are pushed by BuildEntry as for a plain
// object.
SceneObject* SceneBuilder::BuildInstance(const Json& e, SceneObject* parent, bool isRoot) {
  const Json& path = e["template"];
  if (!path.is_string()) {
    reader_.SetObjectText(PathOf(parent, e));
    reader_.Problem("template", "expected the path of a template file, found " + JsonExcerpt(path));
    return nullptr;
  }
  const LoadResult<Asset*> loaded =
      ValueReader::LoadAsset(store_, path.get_ref<const std::string&>(), typeid(Template));
  // An asset of another type turns into null here. Its load succeeded without an error text, which
  // is why the message below supplies one.
  auto* t = loaded ? dynamic_cast<Template*>(loaded.Value()) : nullptr;
  if (!t || !t->Root()) {
    reader_.SetObjectText(PathOf(parent, e));
    reader_.Problem("template", "template \"" + path.get<std::string>() + "\" not loaded: " +
                                    (loaded.Error().empty() ? "it is not a template file" : loaded.Error()));
    return nullptr;
  }
  SceneObject* o = t->CopyInto(scene_, parent, hold_ && isRoot);
  if (!o) return nullptr;
  // Remembers the template's own flag rather than true, so a held instance gets it back at
  // activation unless the entry has an "active" key.
  if (isRoot) roots_.push_back({o->Id(), t->Root()->ActiveSelf()});
  reader_.SetObject(o);
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& key = it.key();
    // Unlike in BuildPlain, "name" is not skipped: the copy arrives with the template's name and
    // ReadProperty renames it.
    if (OneOf(key, {"template", "id", "components", "children", "overrides"})) continue;
    if (!ReadProperty(*o, key, it.value())) reader_.Problem(key, "unknown key");
  }
  RegisterId(e, *o, "object");
  if (const Json* list = Member(e, "components")) BuildComponents(*o, *list);
  if (const Json* list = Member(e, "overrides")) {
    if (!list->is_array()) {
      reader_.Problem("overrides", "expected a list of overrides");
    } else if (!list->empty()) {
      // Only queued here, as overrides are applied after the fields of the whole file have been
      // read. The template's path is kept for messages.
      overrides_.push_back({o->Id(), list, t->Path()});
    }
  }
  return o;
}

// On a duplicate the first holder keeps the id. The later object or component is still built but
// cannot be referred to.
void SceneBuilder::RegisterId(const Json& e, const Object& target, std::string_view what) {
  const Json* id = Member(e, "id");
  if (!id) return;
  std::string key;
  if (!LocalIds::KeyOf(*id, key)) {
    reader_.Problem("id", "expected a number or a string, found " + JsonExcerpt(*id));
  } else if (!ids_.Add(key, target)) {
    reader_.Problem("id", "the id " + JsonExcerpt(*id) + " is already used in this file; this " +
                              std::string(what) + " cannot be referred to by it");
  }
}

// Sets one object property, for plain entries, instances and overrides alike. False means only
// that the key is not a property; a bad value is reported here and still returns true, so the
// caller does not add "unknown key" to it. The object keeps its old value in that case.
bool SceneBuilder::ReadProperty(SceneObject& o, std::string_view key, const Json& value) {
  if (key == "name") {
    if (!value.is_string()) {
      reader_.Problem("name", "expected a string, found " + JsonExcerpt(value));
    } else {
      o.SetName(value.get<std::string>());
    }
  } else if (key == "tag") {
    if (!value.is_string()) {
      reader_.Problem("tag", "expected a string, found " + JsonExcerpt(value));
    } else if (!TagTable::Global().Contains(value.get_ref<const std::string&>())) {
      reader_.Problem(
          "tag", "unknown tag \"" + value.get<std::string>() + "\" (tags are listed in settings/tags.json)");
    } else {
      o.SetTag(value.get<std::string>());
    }
  } else if (key == "layer") {
    LayerIndex layer{o.Layer()};
    if (reader_.ReadLabelled("layer", CodecOf<LayerIndex>(), &layer, value)) o.SetLayer(layer.value);
  } else if (key == "active") {
    if (!value.is_boolean()) {
      reader_.Problem("active", "expected true or false, found " + JsonExcerpt(value));
    } else {
      SetActiveFlag(o, value.get<bool>());
    }
  } else if (key == "position") {
    Vector3 p = o.LocalPosition();
    if (reader_.ReadLabelled("position", CodecOf<Vector3>(), &p, value)) o.SetLocalPosition(p);
  } else if (key == "rotation") {
    Quaternion r = o.LocalRotation();
    if (reader_.ReadLabelled("rotation", CodecOf<Quaternion>(), &r, value)) o.SetLocalRotation(r);
  } else if (key == "scale") {
    Vector3 s = o.LocalScale();
    // A single number scales all three axes alike: 2 becomes (2, 2, 2).
    if (value.is_number()) {
      const float k = value.get<float>();
      o.SetLocalScale({k, k, k});
    } else if (reader_.ReadLabelled("scale", CodecOf<Vector3>(), &s, value)) {
      o.SetLocalScale(s);
    }
  } else {
    return false;
  }
  return true;
}

// For a held root the flag is only noted in roots_, since switching the object on now would defeat
// the hold. Any other object changes at once. Overrides come through here too, so one that sets
// "active" on a held instance's root also waits.
void SceneBuilder::SetActiveFlag(SceneObject& o, bool active) {
  for (auto& [id, flag] : roots_) {
    if (hold_ && id == o.Id()) {
      flag = active;  // a held root: applied at activation
      return;
    }
  }
  o.SetActive(active);
}

// Creates the listed components in file order and queues their fields for the next phase. An entry
// that cannot be used is reported and skipped, and the rest of the list is still built.
void SceneBuilder::BuildComponents(SceneObject& o, const Json& list) {
  reader_.SetObject(&o);
  if (!list.is_array()) {
    reader_.Problem("components", "expected a list of components");
    return;
  }
  for (const Json& c : list) {
    if (!c.is_object() || !Member(c, "type") || !c["type"].is_string()) {
      reader_.Problem("components",
                      "expected a component {\"type\": ..., \"fields\": {...}}, found " + JsonExcerpt(c));
      continue;
    }
    const std::string& typeName = c["type"].get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    if (!type) {
      reader_.Problem("", "unknown component \"" + typeName + "\"");
      continue;
    }
    if (type->kind != TypeKind::Component) {
      reader_.Problem("", "\"" + typeName + "\" is not a component type");
      continue;
    }
    if (!type->create) {
      reader_.Problem("", "component \"" + typeName + "\" cannot be created (an abstract type)");
      continue;
    }
    // Ownership moves from the result of create() to a Component pointer. The static_cast is valid
    // only because the type's kind was checked above.
    std::unique_ptr<Component> made(static_cast<Component*>(type->create().release()));
    // The object owns the component from here on; the raw pointer serves the rest of this round.
    Component* added = o.AddComponent(std::move(made), type, type->hooks);
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type" || key == "id" || key == "fields") continue;
      if (key == "enabled") {
        if (!it.value().is_boolean()) {
          reader_.Problem(typeName + ".enabled", "expected true or false, found " + JsonExcerpt(it.value()));
        } else {
          added->SetEnabled(it.value().get<bool>());
        }
        continue;
      }
      reader_.Problem(typeName, "unknown key \"" + key + "\" (fields go in \"fields\")");
    }
    RegisterId(c, *added, "component");
    // Queued even without "fields", as a null pointer that ReadFields skips, so each component
    // built spends the one unit that CountWork gave it.
    fields_.push_back({added->Id(), Member(c, "fields")});
  }
}

// --- fields and overrides --------------------------------------------------------------------------

void SceneBuilder::ReadFields(const FieldJob& job) {
  if (!job.fields) return;
  // The component may have been destroyed since it was queued, as steps can lie apart in time.
  auto* c = static_cast<Component*>(Object::Resolve(job.component));
  if (!c) return;
  reader_.SetObject(&c->Owner());
  reader_.SetOwner(c->Id());
  reader_.ReadFields(*c->Type(), *c, *job.fields);
  // The reader is shared by all jobs, so the owner is cleared to keep this component's id out of
  // later reads.
  reader_.SetOwner({});
}

void SceneBuilder::ApplyOverrides(const OverrideJob& job, bool renames) {
  auto* root = static_cast<SceneObject*>(Object::Resolve(job.root));
  if (!root) return;
  for (const Json& item : *job.overrides) {
    // Only the object's own name counts as a rename. {"field": "name"} waits for the second pass,
    // while the same field with a "component" key belongs to that component and is set in the
    // first. A malformed item is not a rename either, so it is reported once and not in both
    // passes.
    const bool rename =
        item.is_object() && !item.contains("component") && item.contains("field") && item["field"] == "name";
    if (rename == renames) ApplyOverride(*root, item, job.templatePath);
  }
}

// Narrows down step by step: the path picks an object, and without a "component" key the field is
// one of its properties. Otherwise type and index pick a component on it, and the field is a path
// inside that component. A failure at any step is reported and drops this override alone.
void SceneBuilder::ApplyOverride(SceneObject& root, const Json& item, const std::string& templatePath) {
  reader_.SetObject(&root);
  if (!item.is_object()) {
    reader_.Problem("overrides",
                    "expected {\"path\", \"component\", \"field\", \"value\"}, found " + JsonExcerpt(item));
    return;
  }
  for (auto it = item.begin(); it != item.end(); ++it) {
    // Stricter than for object entries: one unknown key rejects the whole override instead of just
    // being reported.
    if (!OneOf(it.key(), {"path", "component", "index", "field", "value"})) {
      reader_.Problem("overrides", "unknown key \"" + it.key() + "\" in an override");
      return;
    }
  }
  const Json* field = Member(item, "field");
  const Json* value = Member(item, "value");
  if (!field || !field->is_string() || !value) {
    reader_.Problem("overrides", "an override needs a \"field\" and a \"value\": " + JsonExcerpt(item));
    return;
  }
  SceneObject* target = &root;
  if (const Json* path = Member(item, "path")) {
    // Without a path the target stays the instance's root. A path that is not a string ends in the
    // same message as one that finds nothing.
    target = path->is_string() ? ObjectPaths::Find(root, path->get_ref<const std::string&>()) : nullptr;
    if (!target) {
      reader_.Problem("overrides", "no object at the path " + JsonExcerpt(*path) + " in " + templatePath);
      return;
    }
  }
  reader_.SetObject(target);
  const std::string& name = field->get_ref<const std::string&>();
  const Json* componentName = Member(item, "component");
  if (!componentName) {
    if (!OneOf(name, {"name", "tag", "layer", "active", "position", "rotation", "scale"})) {
      reader_.Problem(name, "unknown object property (name, tag, layer, active, position, rotation, scale)");
      return;
    }
    ReadProperty(*target, name, *value);
    return;
  }
  const TypeInfo* type = componentName->is_string()
                             ? TypeRegistry::Global().Find(componentName->get_ref<const std::string&>())
                             : nullptr;
  if (!type || type->kind != TypeKind::Component) {
    reader_.Problem("overrides", "unknown component " + JsonExcerpt(*componentName));
    return;
  }
  size_t index = 0;
  if (const Json* i = Member(item, "index")) {
    // The parser marks only non-negative whole numbers as unsigned, so -1 and 1.5 are both
    // refused.
    if (!i->is_number_unsigned()) {
      reader_.Problem("overrides", "an override index must be a number from 0, found " + JsonExcerpt(*i));
      return;
    }
    index = i->get<size_t>();
  }
  Component* c = ObjectPaths::FindComponent(*target, *type, index);
  if (!c) {
    reader_.Problem(type->name,
                    "no such component here" + (index ? " (#" + std::to_string(index) + ")" : std::string()));
    return;
  }
  // A type that declares its own field called "enabled" takes precedence and is read as a field
  // below. Otherwise the name means the component's on/off switch.
  if (name == "enabled" && !c->Type()->FindField("enabled")) {
    if (!value->is_boolean()) {
      reader_.Problem(type->name + ".enabled", "expected true or false, found " + JsonExcerpt(*value));
    } else {
      c->SetEnabled(value->get<bool>());
    }
    return;
  }
  reader_.SetOwner(c->Id());
  // Reads through the component's actual type, not the one named in the override. FindComponent
  // also accepts derived types, so naming a base type still reaches the fields of the derived one.
  reader_.ReadFieldPath(*c->Type(), *c, name, *value);
  reader_.SetOwner({});
}

}  // namespace engine
