/*
 * Side tables, keyed by object id and shared by the whole process, record the template and curve
 * paths behind loaded objects. Setters add or overwrite entries and first give the pruning a
 * chance to run; lookups never prune. Since the tables hold ids and not pointers, an entry may
 * outlive its object until a prune or an explicit clear.
 */
#include "engine/assets/ContentOrigins.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {
namespace {

using CurveList = std::vector<std::pair<std::string, std::string>>;

struct Origins {
  std::unordered_map<ObjectId, std::string, ObjectIdHash> templates;
  std::unordered_map<ObjectId, CurveList, ObjectIdHash> curves;
  size_t pruneAt = 1024;

  // Ids never come back to life (generations), so stale entries only cost memory.
  void MaybePrune() {
    // The limit follows the survivors: 900 left after a prune put the next one at 1800, 100 left
    // put it back at 1024. Full scans thus stay rare as the tables grow.
    if (templates.size() + curves.size() < pruneAt) return;
    std::erase_if(templates, [](const auto& e) { return Object::Resolve(e.first) == nullptr; });
    std::erase_if(curves, [](const auto& e) { return Object::Resolve(e.first) == nullptr; });
    pruneAt = std::max<size_t>(1024, 2 * (templates.size() + curves.size()));
  }
};

Origins& Get() {
  static Origins origins;
  return origins;
}

}  // namespace

void ContentOrigins::SetTemplate(const SceneObject& instanceRoot, std::string templatePath) {
  Origins& o = Get();
  o.MaybePrune();
  o.templates[instanceRoot.Id()] = std::move(templatePath);
}

const std::string* ContentOrigins::TemplateOf(const SceneObject& object) {
  const Origins& o = Get();
  auto it = o.templates.find(object.Id());
  return it == o.templates.end() ? nullptr : &it->second;
}

void ContentOrigins::ClearTemplate(const SceneObject& object) { Get().templates.erase(object.Id()); }

void ContentOrigins::SetCurveSource(ObjectId owner, std::string_view field, std::string assetPath) {
  Origins& o = Get();
  // Prune before taking the reference below, as erasing the owner's entry would leave it dangling.
  o.MaybePrune();
  CurveList& list = o.curves[owner];
  for (auto& [f, a] : list) {
    if (f == field) {
      a = std::move(assetPath);
      return;
    }
  }
  list.emplace_back(std::string(field), std::move(assetPath));
}

void ContentOrigins::ClearCurveSource(ObjectId owner, std::string_view field) {
  Origins& o = Get();
  auto it = o.curves.find(owner);
  if (it == o.curves.end()) return;
  std::erase_if(it->second, [&](const auto& e) { return e.first == field; });
  // HasCurveSources tests only for the key, so an empty list must not stay behind.
  if (it->second.empty()) o.curves.erase(it);
}

// The result points into the owner's list; setting another field's source can reallocate that list
// and invalidate it.
const std::string* ContentOrigins::CurveSource(ObjectId owner, std::string_view field) {
  const Origins& o = Get();
  auto it = o.curves.find(owner);
  if (it == o.curves.end()) return nullptr;
  for (const auto& [f, a] : it->second)
    if (f == field) return &a;
  return nullptr;
}

void ContentOrigins::CopyCurveSources(ObjectId from, ObjectId to) {
  Origins& o = Get();
  auto it = o.curves.find(from);
  if (it == o.curves.end()) return;
  // Copied first because inserting `to` may rehash the map and invalidate `it`. The copy replaces
  // the whole list `to` had.
  CurveList copy = it->second;
  o.curves[to] = std::move(copy);
}

bool ContentOrigins::HasCurveSources(ObjectId owner) { return Get().curves.count(owner) != 0; }

}  // namespace engine
