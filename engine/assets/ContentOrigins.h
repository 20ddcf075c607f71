#pragma once
// What a loaded object came from, beyond its values: which template an object instantiates, and which
// curve asset a curve field was copied from. The writer uses it to save instances as instances and
// curve fields as paths. Entries of destroyed objects are dropped now and then.
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;

class ContentOrigins {
 public:
  static void SetTemplate(const SceneObject& instanceRoot, std::string templatePath);
  // The template path when `object` is the root of a template instance, else null.
  static const std::string* TemplateOf(const SceneObject& object);
  static void ClearTemplate(const SceneObject& object);

  // `field` is the field path inside the owner ("engine.torque", "gears[2]").
  static void SetCurveSource(ObjectId owner, std::string_view field, std::string assetPath);
  static void ClearCurveSource(ObjectId owner, std::string_view field);
  static const std::string* CurveSource(ObjectId owner, std::string_view field);
  // A copy remembers the same sources as its original.
  static void CopyCurveSources(ObjectId from, ObjectId to);
  static bool HasCurveSources(ObjectId owner);
};

}  // namespace engine
