/*
 * Turns live object trees into JSON in steps that share the writer's maps. Plan decides which
 * objects are written plain and which as template instances, and records how a reference to each
 * part would be addressed. A first writing pass throws its JSON away and only marks the holders
 * that are referred to; those get ids, and a second pass over the same nodes gives the document.
 * Instances are paired with the stored template tree, so only values that differ go out. Both
 * passes must meet the same references, since the second looks up ids the first one caused.
 */
#include "engine/assets/SceneWriter.h"

#include <algorithm>
#include <fstream>
#include <functional>

#include "engine/assets/ContentOrigins.h"
#include "engine/assets/LayerTable.h"
#include "engine/assets/ObjectPaths.h"
#include "engine/assets/Template.h"
#include "engine/assets/ValueReader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

// One instance as PlanInstance matched it: live parts paired with stored ones, plus what its root
// has beyond the template. The pointers are borrowed, so neither tree may change between Plan and
// the end of Run.
struct SceneWriter::Instance {
  std::string path;
  const SceneObject* root = nullptr;
  const SceneObject* stored = nullptr;
  std::vector<std::pair<const SceneObject*, const SceneObject*>> objects;  // (instance, stored), file order
  std::vector<std::pair<const Component*, const Component*>> components;
  std::vector<const Component*> extraComponents;
  std::vector<const SceneObject*> extraChildren;
  // Covers objects and components alike; TemplateSide uses it to swap a stored target for its live
  // partner.
  std::unordered_map<ObjectId, Object*, ObjectIdHash> storedToInstance;
};

// Writes references to objects of the file being written.
class SceneWriter::Encoder : public ValueWriter::RefEncoder {
 public:
  explicit Encoder(SceneWriter& w) : w_(w) {}
  // The answer depends on the writer's mode: an identity to compare, a mark on the holder, or the
  // real reference. Comparing is tested before collecting because the first pass also diffs
  // overrides, and a comparison must neither mark its target nor flatten it to null.
  Json Encode(Object& target) override {
    auto it = w_.addresses_.find(target.Id());
    if (it == w_.addresses_.end()) {
      if (!w_.collecting_ && !w_.comparing_) {
        log::Info("Content writer: a reference to \"{}\", outside the objects written, is written as null",
                  target.Name());
      }
      return nullptr;
    }
    const Address& a = it->second;
    if (w_.comparing_) {
      // Only to tell values apart: the target itself, whether or not it gets an id.
      return Json::array(
          {a.holder.index, a.holder.generation, a.path, a.component ? a.component->name : "", a.index});
    }
    if (w_.collecting_) {
      w_.referenced_[a.holder] = true;
      return nullptr;
    }
    Json ref = Json::object();
    // The holder has an id here because the first pass met the same reference and marked it. A
    // target inside an instance has the instance's root as holder, so path, component and index
    // lead on from there.
    ref["ref"] = w_.ids_[a.holder];
    if (!a.path.empty()) ref["path"] = a.path;
    if (a.component) ref["component"] = a.component->name;
    if (a.index > 0) ref["index"] = a.index;
    return ref;
  }

 private:
  SceneWriter& w_;
};

// Writes a stored template's values as they would read in the instance: references inside the
// template turn into the instance's matching objects.
class SceneWriter::TemplateSide : public ValueWriter::RefEncoder {
 public:
  TemplateSide(const Instance& instance, Encoder& encoder) : instance_(instance), encoder_(encoder) {}
  // Without this swap, a template whose script points at its own child would differ from every
  // instance, as each instance points at its own copy. With it, both sides encode the same live
  // object and no override is written.
  Json Encode(Object& target) override {
    auto it = instance_.storedToInstance.find(target.Id());
    return encoder_.Encode(it == instance_.storedToInstance.end() ? target : *it->second);
  }

 private:
  const Instance& instance_;
  Encoder& encoder_;
};

// The header declares encoder_ before values_, so it exists by the time its pointer is handed
// over, and it outlives values_ on destruction.
SceneWriter::SceneWriter(AssetStore* store)
    : store_(store), encoder_(std::make_unique<Encoder>(*this)), values_(store, encoder_.get()) {}

// Defined here because the header only forward declares Instance and Encoder, and unique_ptr needs
// the whole types to delete them.
SceneWriter::~SceneWriter() = default;

// --- planning --------------------------------------------------------------------------------------

namespace {

std::vector<const Component*> LiveComponents(const SceneObject& o) {
  std::vector<const Component*> out;
  for (size_t i = 0; i < o.ComponentCount(); ++i)
    if (!o.ComponentAt(i)->IsDestroying()) out.push_back(o.ComponentAt(i));
  return out;
}

std::vector<const SceneObject*> LiveChildren(const SceneObject& o) {
  std::vector<const SceneObject*> out;
  for (size_t i = 0; i < o.ChildCount(); ++i)
    if (!o.Child(i)->IsDestroying()) out.push_back(o.Child(i));
  return out;
}

// Prefers the layer's name and falls back to the number for a layer without one.
Json LayerJson(int layer) {
  const std::string& name = LayerTable::Global().LayerToName(layer);
  if (name.empty()) return layer;
  return name;
}

}  // namespace

void SceneWriter::Hold(const Object& o, Address address) {
  // Only something that is its own holder can carry an id. The push order becomes the numbering
  // order, so planning has to visit things in the order they are written.
  if (address.holder == o.Id()) holders_.push_back(o.Id());
  addresses_[o.Id()] = std::move(address);
}

// PlanInstance registers nothing unless the match succeeds, so falling through to the plain case
// starts clean. Children are planned one by one there, and may still turn out to be instances
// themselves.
void SceneWriter::Plan(const SceneObject& object) {
  if (const std::string* path = ContentOrigins::TemplateOf(object))
    if (PlanInstance(object, *path)) return;
  Hold(object, {object.Id(), "", nullptr, 0});
  for (const Component* c : LiveComponents(object)) Hold(*c, {c->Id(), "", nullptr, 0});
  for (const SceneObject* child : LiveChildren(object)) Plan(*child);
}

// Matched children are not passed to Plan, so an instance nested inside the template's own tree is
// covered by the outer one's overrides. Only children added under the root are planned separately.
bool SceneWriter::PlanInstance(const SceneObject& object, const std::string& templatePath) {
  const LoadResult<Asset*> loaded = ValueReader::LoadAsset(store_, templatePath, typeid(Template));
  auto* t = loaded ? dynamic_cast<Template*>(loaded.Value()) : nullptr;
  if (!t || !t->Root()) {
    log::Info("Content writer: \"{}\" is written as plain objects: its template \"{}\" is not loaded ({})",
              object.Name(), templatePath, loaded.Error());
    return false;
  }
  auto instance = std::make_unique<Instance>();
  instance->path = t->Path();
  instance->root = &object;
  instance->stored = t->Root();
  if (!Match(object, *t->Root(), true, *instance)) {
    log::Info(
        "Content writer: \"{}\" is written as plain objects: it no longer has the objects and components of "
        "\"{}\"",
        object.Name(), templatePath);
    return false;
  }
  const SceneObject& stored = *t->Root();
  const ObjectId holder = object.Id();
  Hold(object, {holder, "", nullptr, 0});
  // The root is already held above. Holding it again would list it twice in holders_ and use up
  // two id numbers.
  for (auto& [i, s] : instance->objects) {
    if (i != &object) Hold(*i, {holder, ObjectPaths::Relative(stored, *s), nullptr, 0});
    instance->storedToInstance[s->Id()] = const_cast<SceneObject*>(i);
  }
  for (auto& [i, s] : instance->components) {
    // Path and index are taken from the stored side, so a child renamed in the instance is still
    // addressed by the template's name.
    Hold(*i, {holder, ObjectPaths::Relative(stored, s->Owner()), s->Type(), ObjectPaths::ComponentIndex(*s)});
    instance->storedToInstance[s->Id()] = const_cast<Component*>(i);
  }
  for (const Component* c : instance->extraComponents) Hold(*c, {c->Id(), "", nullptr, 0});
  // Planning the extra children can add to instances_ and rehash it. The Instance itself stays put
  // on the heap, so this reference survives both the move and the rehash.
  Instance& kept = *instance;
  instances_[holder] = std::move(instance);
  for (const SceneObject* child : kept.extraChildren) Plan(*child);
  return true;
}

// Pairs live components and children by position and walks parents before children, which puts the
// root first in out.objects. Names are not compared, since a rename can be an override.
bool SceneWriter::Match(const SceneObject& instance, const SceneObject& stored, bool isRoot, Instance& out) {
  out.objects.push_back({&instance, &stored});
  const auto ic = LiveComponents(instance);
  const auto sc = LiveComponents(stored);
  // Extras are allowed only at the root, the one place they are collected. With two stored
  // components, a root with three passes and its third becomes an extra; a child with three fails
  // the whole match.
  if (ic.size() < sc.size() || (!isRoot && ic.size() != sc.size())) return false;
  for (size_t k = 0; k < sc.size(); ++k) {
    // A component without a registered type fails the match, so WriteOverrides can use Type() of
    // each pair unchecked, and one type's fields fit both sides.
    if (!sc[k]->Type() || ic[k]->Type() != sc[k]->Type()) return false;
    out.components.push_back({ic[k], sc[k]});
  }
  if (isRoot) out.extraComponents.assign(ic.begin() + static_cast<std::ptrdiff_t>(sc.size()), ic.end());
  const auto ik = LiveChildren(instance);
  const auto sk = LiveChildren(stored);
  if (ik.size() < sk.size() || (!isRoot && ik.size() != sk.size())) return false;
  for (size_t k = 0; k < sk.size(); ++k)
    if (!Match(*ik[k], *sk[k], false, out)) return false;
  if (isRoot) out.extraChildren.assign(ik.begin() + static_cast<std::ptrdiff_t>(sk.size()), ik.end());
  return true;
}

// --- writing ---------------------------------------------------------------------------------------

Json SceneWriter::Run(const std::vector<const SceneObject*>& roots, bool asTemplate) {
  // The maps belong to one run; entries left from an earlier call would give ids and addresses to
  // objects that are not being written now.
  instances_.clear();
  addresses_.clear();
  holders_.clear();
  ids_.clear();
  referenced_.clear();
  for (const SceneObject* r : roots) Plan(*r);
  // A first pass finds what is referred to; only those get ids, numbered in file order.
  collecting_ = true;
  values_.SetQuiet(true);
  for (const SceneObject* r : roots) WriteNode(*r);
  values_.SetQuiet(false);
  collecting_ = false;
  // If the holders are A, B and C and only B and C are referred to, B gets 1, C gets 2 and A is
  // written without an id.
  int64_t next = 1;
  for (ObjectId h : holders_)
    if (referenced_.count(h)) ids_[h] = next++;
  Json doc = Json::object();
  doc["format"] = 1;
  if (asTemplate) {
    // Needs at least one root; WriteTemplate, which asks for this form, passes exactly one.
    doc["root"] = WriteNode(*roots.front());
  } else {
    Json objects = Json::array();
    for (const SceneObject* r : roots) objects.push_back(WriteNode(*r));
    doc["objects"] = std::move(objects);
  }
  return doc;
}

Json SceneWriter::WriteScene(const Scene& scene) {
  std::vector<const SceneObject*> roots;
  for (size_t i = 0; i < scene.RootCount(); ++i)
    if (!scene.RootAt(i)->IsDestroying()) roots.push_back(scene.RootAt(i));
  return WriteObjects(roots);
}

Json SceneWriter::WriteObjects(const std::vector<const SceneObject*>& roots) { return Run(roots, false); }

Json SceneWriter::WriteTemplate(const SceneObject& root) { return Run({&root}, true); }

Json SceneWriter::WriteAsset(const Asset& asset) {
  const TypeInfo* type = TypeRegistry::Global().Find(typeid(asset));
  if (!type) {
    log::Error("Asset \"{}\" cannot be written: its type is not registered", asset.Name());
    return nullptr;
  }
  // A separate writer with no encoder leaves the planning maps and values_ untouched.
  ValueWriter values(store_);  // data assets hold no references to objects
  values.SetOwner(asset.Id());
  Json doc = Json::object();
  doc["type"] = type->name;
  doc["fields"] = values.WriteFields(*type, asset);
  return doc;
}

// Both passes and every nested child come through here, so the choice made while planning holds
// throughout.
Json SceneWriter::WriteNode(const SceneObject& object) {
  auto it = instances_.find(object.Id());
  return it == instances_.end() ? WritePlain(object) : WriteInstance(*it->second);
}

// Leaves out whatever equals the default of a new object, as well as empty lists. In the first
// pass ids_ is still empty, so no id is written.
Json SceneWriter::WritePlain(const SceneObject& o) {
  Json e = Json::object();
  e["name"] = o.Name();
  if (auto id = ids_.find(o.Id()); id != ids_.end()) e["id"] = id->second;
  if (o.Tag() != "Untagged") e["tag"] = o.Tag();
  if (o.Layer() != 0) e["layer"] = LayerJson(o.Layer());
  if (!o.ActiveSelf()) e["active"] = false;
  // Transforms are compared in their JSON form, so a difference that would not show in the file
  // does not produce a key.
  const Json position = ValueWriter::Vector3ToJson(o.LocalPosition());
  if (position != ValueWriter::Vector3ToJson(Vector3::Zero())) e["position"] = position;
  const Json rotation = ValueWriter::EulerToJson(o.LocalRotation());
  if (rotation != ValueWriter::EulerToJson(Quaternion::Identity())) e["rotation"] = rotation;
  const Json scale = ValueWriter::Vector3ToJson(o.LocalScale());
  if (scale != ValueWriter::Vector3ToJson(Vector3::One())) e["scale"] = scale;
  Json components = Json::array();
  for (const Component* c : LiveComponents(o)) {
    Json written = WriteComponent(*c);
    if (!written.is_null()) components.push_back(std::move(written));
  }
  if (!components.empty()) e["components"] = std::move(components);
  Json children = Json::array();
  for (const SceneObject* child : LiveChildren(o)) children.push_back(WriteNode(*child));
  if (!children.empty()) e["children"] = std::move(children);
  return e;
}

// Returns null for an unregistered type, which callers must skip. The message waits for the second
// pass, so it is logged once.
Json SceneWriter::WriteComponent(const Component& c) {
  const TypeInfo* type = c.Type();
  if (!type) {
    if (!collecting_) {
      log::Info("Content writer: a component of \"{}\" has no registered type and is left out",
                c.Owner().Name());
    }
    return nullptr;
  }
  Json e = Json::object();
  e["type"] = type->name;
  if (auto id = ids_.find(c.Id()); id != ids_.end()) e["id"] = id->second;
  if (!c.Enabled()) e["enabled"] = false;
  values_.SetOwner(c.Id());
  Json fields = values_.WriteFields(*type, c);
  values_.SetOwner({});
  if (!fields.empty()) e["fields"] = std::move(fields);
  return e;
}

// The baseline is the template's root, not the defaults: with a template on layer 3 and an
// instance on layer 0, the layer is written here, though WritePlain would drop it. Extras follow
// as full entries.
Json SceneWriter::WriteInstance(const Instance& inst) {
  const SceneObject& o = *inst.root;
  const SceneObject& s = *inst.stored;
  Json e = Json::object();
  e["template"] = inst.path;
  if (auto id = ids_.find(o.Id()); id != ids_.end()) e["id"] = id->second;
  e["name"] = o.Name();
  // The root's own values, where they differ from the template's.
  if (o.Tag() != s.Tag()) e["tag"] = o.Tag();
  if (o.Layer() != s.Layer()) e["layer"] = LayerJson(o.Layer());
  if (o.ActiveSelf() != s.ActiveSelf()) e["active"] = o.ActiveSelf();
  const Json position = ValueWriter::Vector3ToJson(o.LocalPosition());
  if (position != ValueWriter::Vector3ToJson(s.LocalPosition())) e["position"] = position;
  const Json rotation = ValueWriter::EulerToJson(o.LocalRotation());
  if (rotation != ValueWriter::EulerToJson(s.LocalRotation())) e["rotation"] = rotation;
  const Json scale = ValueWriter::Vector3ToJson(o.LocalScale());
  if (scale != ValueWriter::Vector3ToJson(s.LocalScale())) e["scale"] = scale;
  WriteOverrides(inst, e);
  Json components = Json::array();
  for (const Component* c : inst.extraComponents) {
    Json written = WriteComponent(*c);
    if (!written.is_null()) components.push_back(std::move(written));
  }
  if (!components.empty()) e["components"] = std::move(components);
  Json children = Json::array();
  for (const SceneObject* child : inst.extraChildren) children.push_back(WriteNode(*child));
  if (!children.empty()) e["children"] = std::move(children);
  return e;
}

void SceneWriter::WriteOverrides(const Instance& inst, Json& entry) {
  Json list = Json::array();
  // Held back until the end, because a rename changes the paths that later overrides would be
  // found by.
  std::vector<Json> renames;
  // An item without a component key addresses the object itself, and a missing index means 0.
  auto add = [](Json& to, const std::string& path, const char* component, size_t index,
                std::string_view field, Json value) {
    Json item = Json::object();
    if (!path.empty()) item["path"] = path;
    if (component) item["component"] = component;
    if (index > 0) item["index"] = index;
    item["field"] = field;
    item["value"] = std::move(value);
    to.push_back(std::move(item));
  };
  // Starts at 1 because pair 0 is the root, whose values WriteInstance puts directly on the entry.
  for (size_t k = 1; k < inst.objects.size(); ++k) {
    const SceneObject& o = *inst.objects[k].first;
    const SceneObject& s = *inst.objects[k].second;
    const std::string path = ObjectPaths::Relative(*inst.stored, s);
    if (o.Tag() != s.Tag()) add(list, path, nullptr, 0, "tag", o.Tag());
    if (o.Layer() != s.Layer()) add(list, path, nullptr, 0, "layer", LayerJson(o.Layer()));
    if (o.ActiveSelf() != s.ActiveSelf()) add(list, path, nullptr, 0, "active", o.ActiveSelf());
    const Json position = ValueWriter::Vector3ToJson(o.LocalPosition());
    if (position != ValueWriter::Vector3ToJson(s.LocalPosition()))
      add(list, path, nullptr, 0, "position", position);
    const Json rotation = ValueWriter::EulerToJson(o.LocalRotation());
    if (rotation != ValueWriter::EulerToJson(s.LocalRotation()))
      add(list, path, nullptr, 0, "rotation", rotation);
    const Json scale = ValueWriter::Vector3ToJson(o.LocalScale());
    if (scale != ValueWriter::Vector3ToJson(s.LocalScale())) add(list, path, nullptr, 0, "scale", scale);
    if (o.Name() != s.Name()) {
      // The lambda appends to an array, so a one-element array is filled and its item taken out.
      Json rename = Json::array();
      add(rename, path, nullptr, 0, "name", o.Name());
      renames.push_back(std::move(rename[0]));
    }
  }
  TemplateSide storedSide(inst, *encoder_);
  ValueWriter storedValues(store_, &storedSide);
  for (auto& [i, s] : inst.components) {
    const std::string path = ObjectPaths::Relative(*inst.stored, s->Owner());
    const char* type = s->Type()->name.c_str();
    const size_t index = ObjectPaths::ComponentIndex(*s);
    if (i->Enabled() != s->Enabled()) add(list, path, type, index, "enabled", i->Enabled());
    // Compared field by field (records down to their own fields); only differences are written.
    std::vector<const TypeInfo*> levels;
    // Collected from the most derived type up to its base, then walked backwards, so base fields
    // are listed first.
    for (const TypeInfo* t = i->Type(); t; t = t->base) levels.push_back(t);
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
      // Each level's fields are addressed from that level's own base pointer, so it is fetched
      // anew for both sides.
      const void* mineBase = (*level)->self(const_cast<Component*>(i));
      const void* theirsBase = (*level)->self(const_cast<Component*>(s));
      for (const auto& f : (*level)->fields) {
        DiffField(f->Codec(), f->Name(), f->Address(mineBase), f->Address(theirsBase), *i, *s, storedValues,
                  [&](const std::string& field, Json value) {
                    add(list, path, type, index, field, std::move(value));
                  });
      }
    }
  }
  // Renames last and deepest first: every path above still reads with the template's names.
  for (auto it = renames.rbegin(); it != renames.rend(); ++it) list.push_back(std::move(*it));
  if (!list.empty()) entry["overrides"] = std::move(list);
}

// Records are split into dotted paths: if only y changed in a record field named offset, one
// override for "offset.y" is added. Any other kind is compared and written whole.
void SceneWriter::DiffField(const ValueCodec& codec, const std::string& field, const void* mine,
                            const void* theirs, const Component& instance, const Component& stored,
                            ValueWriter& storedValues,
                            const std::function<void(const std::string&, Json)>& add) {
  if (codec.kind == ValueKind::Unsupported) return;
  if (codec.kind == ValueKind::Record) {
    for (const auto& f : codec.record().fields) {
      DiffField(f->Codec(), field + "." + f->Name(), f->Address(mine), f->Address(theirs), instance, stored,
                storedValues, add);
    }
    return;
  }
  // Curve sources are kept per field path, so the writers must know where they are.
  comparing_ = true;
  // Saved rather than assumed, because the first pass already runs quiet and must stay so after a
  // comparison.
  const bool quiet = values_.Quiet();
  values_.SetQuiet(true);
  storedValues.SetQuiet(true);
  values_.SetOwner(instance.Id());
  storedValues.SetOwner(stored.Id());
  const Json a = values_.WriteAt(field, codec, mine);
  const Json b = storedValues.WriteAt(field, codec, theirs);
  comparing_ = false;
  values_.SetQuiet(quiet);
  // Written afresh with comparing_ off, as the compared JSON holds runtime ids. In the first pass
  // this call is what marks the target as referenced, so references in unchanged fields get no id.
  if (a != b) add(field, values_.WriteAt(field, codec, mine));
  values_.SetOwner({});
}

bool SceneWriter::SaveFile(const Json& json, const std::string& file, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot create " + file;
    return false;
  }
  out << DumpJson(json);
  // Closing flushes buffered text, so the check after it also catches a write that fails only at
  // the end.
  out.close();
  if (!out) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace engine
