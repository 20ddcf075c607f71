#pragma once
// The crash damage of the motorbike and the trailer: the cars' designer values (docs/damage.md), so
// a hit dents them as it would a car and scores the same.
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "meshkit/TemplateJson.h"

namespace bikegen {

// `keepWhole`: ids of the objects whose meshes never dent (wheels, the rider).
inline engine::Json BodyDamage(const std::vector<std::string>& keepWhole) {
  using engine::Json;
  Json d = Json::object();
  d["DamageFactor"] = 1;
  d["MaxCollisionMagnitude"] = 40;
  d["MaxImpulseMagnitude"] = 35;
  d["MaxDeformRadiusInMaxMag"] = 3.5;
  d["DeformMultiplier"] = 0.5;
  // (1 - x)^2 over (distance / radius)^2: a crease at the hit fading smoothly into the skin.
  d["DamageDistanceCurve"] = Json::array({Json::array({0, 1, 0, -2}), Json::array({1, 0, 0, 0})});
  d["MaxContactPoints"] = 3;
  d["MaxDamageQueueCount"] = 200;
  d["NoiseSize"] = 10;
  Json ignore = Json::array();
  for (const std::string& id : keepWhole) ignore.push_back(meshkit::TemplateJson::Ref(id));
  d["IgnoreFindInChildsMeshesAndColliders"] = ignore;
  return d;
}

}  // namespace bikegen
