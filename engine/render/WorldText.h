#pragma once
// Text standing in the world (labels over cars, distance markers): `size` metres per line, centred
// on the object, either turned to face the camera or fixed in the object's orientation (reading
// along its +x, facing its -z). Drawn blended with the default font.
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class WorldText : public Component {
 public:
  std::string text;
  float size = 0.5f;
  Color color = Color::White();
  bool faceCamera = true;

  static void Describe(TypeBuilder<WorldText>& t) {
    t.Field("text", &WorldText::text)
        .Field("size", &WorldText::size)
        .Field("color", &WorldText::color)
        .Field("faceCamera", &WorldText::faceCamera);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  int32_t listSlot_ = -1;
};

}  // namespace engine
