#pragma once
// Small builders for the JSON of template files, shared by the car, bike and trailer templates.
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/core/Vector3.h"

namespace cargen {

class TemplateJson {
 public:
  // Rounded to 0.1 mm (or 1e-4 of the unit): readable files; the meshes carry the exact values.
  static engine::Json Num(double v);
  static engine::Json Vec(const engine::Vector3& v);
  static engine::Json Ref(const std::string& id);
  static engine::Json Component(const std::string& type, engine::Json fields);
  // An object on the Vehicle layer; `id` left out when empty.
  static engine::Json Object(const std::string& name, const std::string& id, const engine::Vector3& position);
  // MeshFilter and MeshRenderer for a mesh and its materials.
  // `castShadows` off for the small parts inside the body's shadow (lamps, glass, interior, hubs): each
  // shadow caster is a draw call of its own.
  static engine::Json Renderer(const std::string& meshPath, const std::vector<std::string>& materials,
                               bool castShadows = true);
};

}  // namespace cargen
