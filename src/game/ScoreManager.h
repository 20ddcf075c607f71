#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

// Shows the stored "score" as a plain number. Collisions write the key from another component, so
// the label follows the store rather than any one writer.
class ScoreManager : public engine::Component {
 public:
  engine::Ref<engine::Text> scoreText;

  void PerFrame() override;

  static void Describe(engine::TypeBuilder<ScoreManager>& t) {
    t.Field("scoreText", &ScoreManager::scoreText);
  }

 private:
  // The raw value last shown: the label is rebuilt (and a bad value logged) only when it changes.
  std::int64_t shown_ = INT64_MIN;
};
