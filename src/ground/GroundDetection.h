#pragma once
#include <array>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "foundation/Singleton.h"
#include "ground/GroundConfig.h"
#include "ground/IGroundEntity.h"

namespace engine {
class SceneObject;
}

namespace Zavrin {

// The scene's registry of surfaces: configurations by kind, and which ground entity (if any)
// describes each object wheels have touched.
class GroundDetection : public Singleton<GroundDetection> {
 public:
  Zavrin::GroundType DefaultGroundType = Zavrin::GroundType::Asphalt;
  std::vector<GroundConfig> Configs;

  // The configuration of the default surface; makes the scene's GroundDetection from the resources
  // settings' template if there is none. Null when the default kind has no configuration.
  static const GroundConfig* GetDefaultGroundConfig();
  // The configuration of a kind, else the default one. Without an instance: an empty configuration.
  static const GroundConfig* GetGroundConfig(Zavrin::GroundType type);
  // The ground entity on exactly this object, remembered after the first look-up (also when none).
  static IGroundEntity* GetGroundEntity(engine::SceneObject* go);

  const GroundConfig* DefaultGroundConfig() const { return At(defaultGroundConfig_); }
  // Every wheel asks once per grounded step, so these show what that costs: look-ups of the
  // per-object cache, and the searches of an object for its entity made when the cache missed.
  size_t GroundLookUps() const { return groundLookUps_; }
  size_t GroundEntitySearches() const { return groundEntitySearches_; }
  void AwakeSingleton() override;

  static void Describe(engine::TypeBuilder<GroundDetection>& t) {
    DescribeSingleton(t);
    t.Field("DefaultGroundType", &GroundDetection::DefaultGroundType)
        .Field("Configs", &GroundDetection::Configs);
  }

 private:
  static constexpr size_t kKinds = 7;
  static constexpr int kNoRecord = -1;
  const GroundConfig* Find(Zavrin::GroundType type) const;
  const GroundConfig* At(int index) const;

  std::unordered_map<engine::ObjectId, engine::Ref<IGroundEntity>, engine::ObjectIdHash> GroundsDictionary;
  // The entry asked for last: the wheels of a car mostly stand on the same object.
  engine::ObjectId lastGroundId_;
  engine::Ref<IGroundEntity> lastGroundEntity_;
  // Positions in Configs, not addresses: the list may grow (and move) after set-up, its records keep
  // their places.
  std::array<int, kKinds> ConfigsDict{kNoRecord, kNoRecord, kNoRecord, kNoRecord,
                                      kNoRecord, kNoRecord, kNoRecord};
  int defaultGroundConfig_ = kNoRecord;
  size_t groundLookUps_ = 0;
  size_t groundEntitySearches_ = 0;
};

}  // namespace Zavrin
