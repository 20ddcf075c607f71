#pragma once
// A light on an object. Directional lights shine along the object's +z; the first enabled one is the
// sun and casts the shadows (when the quality level has them). Point and spot lights reach `range`
// metres; a spot shines along +z in a cone of `spotAngle` degrees. Each draw takes the 8 nearest
// point/spot lights that reach it.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/LightType.h"

namespace engine {

class Light : public Component {
 public:
  static constexpr int kMaxPerDraw = 8;

  LightType type = LightType::Point;
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;  // full cone angle
  bool shadows = true;      // directional only

  static void Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  int32_t listSlot_ = -1;
};

}  // namespace engine
