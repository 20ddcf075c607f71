#include "ground/GroundDetection.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "foundation/B.h"

namespace Zavrin {
namespace {
// A negative kind becomes a huge unsigned index, so the single test against kKinds rejects values
// at both ends.
size_t KindIndex(GroundType type) { return static_cast<size_t>(static_cast<int32_t>(type)); }
}  // namespace

void GroundDetection::AwakeSingleton() {
  ConfigsDict.fill(kNoRecord);
  for (size_t i = 0; i < Configs.size(); ++i) {
    const size_t kind = KindIndex(Configs[i].GroundType);
    if (kind >= kKinds) continue;  // not a kind any wheel can ask for
    if (ConfigsDict[kind] != kNoRecord) {
      engine::log::ErrorText("Has duplicate type configs");
      continue;
    }
    ConfigsDict[kind] = static_cast<int>(i);
  }
  const size_t kind = KindIndex(DefaultGroundType);
  defaultGroundConfig_ = kind < kKinds ? ConfigsDict[kind] : kNoRecord;
}

const GroundConfig* GroundDetection::At(int index) const {
  // A record taken out of the list after set-up leaves its kind without one.
  return index >= 0 && static_cast<size_t>(index) < Configs.size() ? &Configs[static_cast<size_t>(index)]
                                                                   : nullptr;
}

const GroundConfig* GroundDetection::Find(GroundType type) const {
  const size_t kind = KindIndex(type);
  return kind < kKinds ? At(ConfigsDict[kind]) : nullptr;
}

const GroundConfig* GroundDetection::GetDefaultGroundConfig() {
  if (!Instance()) {
    ResourcesSettings* resources = B::ResourcesSettings();
    if (engine::Template* t = resources ? resources->DefaultGroundDetection.Get() : nullptr) {
      engine::Instantiate(*t);  // registers itself while it is being made
      engine::log::InfoText("GroundDetection has been created");
    }
  }
  GroundDetection* instance = Instance();
  return instance ? instance->DefaultGroundConfig() : nullptr;
}

const GroundConfig* GroundDetection::GetGroundConfig(GroundType type) {
  GroundDetection* instance = Instance();
  if (!instance) {
    engine::log::ErrorText("Scene without GroundDetection");
    static const GroundConfig empty;  // nobody may change it: readers only ever see an empty record
    return &empty;
  }
  const GroundConfig* config = instance->Find(type);
  return config ? config : instance->DefaultGroundConfig();
}

IGroundEntity* GroundDetection::GetGroundEntity(engine::SceneObject* go) {
  GroundDetection* instance = Instance();
  if (!instance) {
    engine::log::ErrorText("Scene without GroundDetection");
    return nullptr;
  }
  if (!go) return nullptr;
  auto& cache = instance->GroundsDictionary;
  ++instance->groundLookUps_;
  const engine::ObjectId id = go->Id();
  // Entries are never dropped or changed, so the last one stays right for its id.
  if (id == instance->lastGroundId_) return instance->lastGroundEntity_.Get();
  auto it = cache.find(id);
  if (it == cache.end()) {
    ++instance->groundEntitySearches_;
    it = cache.emplace(id, engine::Ref<IGroundEntity>(go->GetComponent<IGroundEntity>())).first;
  }
  // The id and the entity change together, as the shortcut above relies on the pair matching.
  instance->lastGroundId_ = id;
  instance->lastGroundEntity_ = it->second;
  return it->second.Get();
}

}  // namespace Zavrin
