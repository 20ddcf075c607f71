#pragma once
#include <string>

#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A scene picked by a designer: loaded at run time by its name.
struct SceneField {
  static constexpr const char* kTypeName = "SceneField";

  std::string SceneAsset;  // the scene file the designer picked; only tools read it
  std::string SceneName;   // the name the scene is loaded by

  static void Describe(engine::TypeBuilder<SceneField>& t) {
    t.Field("SceneAsset", &SceneField::SceneAsset).Field("SceneName", &SceneField::SceneName);
  }
};

}  // namespace Zavrin
