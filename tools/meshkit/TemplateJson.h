#pragma once
// Small builders for the JSON of the templates and materials the generators write.
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace meshkit {

class TemplateJson {
 public:
  // Rounded to 0.1 mm: readable files; the meshes keep the exact values.
  static engine::Json Num(double v);
  static engine::Json Vec(const engine::Vector3& v);
  static engine::Json Ref(const std::string& id);
  static engine::Json Component(const std::string& type, engine::Json fields);
  // An object on the Vehicle layer; `id` left out when empty.
  static engine::Json Object(const std::string& name, const std::string& id, const engine::Vector3& position);
  // MeshFilter and MeshRenderer for a mesh and its materials.
  // `castShadows` off for small parts inside a body's shadow (lamps, glass, interior, hubs): each
  // shadow caster is a draw call of its own.
  static engine::Json Renderer(const std::string& meshPath, const std::vector<std::string>& materials,
                               bool castShadows = true);
  // A material asset's text; `emission` black leaves the field out.
  static std::string Material(const engine::Color& base, float roughness, float metalness,
                              const engine::Color& emission = engine::Color::Black());
  // The file around a template's root object, with a one-line header comment.
  static std::string TemplateText(const std::string& header, const engine::Json& root);
};

}  // namespace meshkit
