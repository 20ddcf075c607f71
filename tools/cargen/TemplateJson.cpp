/*
 * Builds the recurring JSON pieces of a template: rounded numbers, references, components and
 * objects. The functions keep no state and return new values that the caller may extend before
 * placing them in the tree.
 */
#include "cargen/TemplateJson.h"

#include <cmath>

namespace cargen {

using engine::Json;

// Rounds in double before narrowing to float: 0.123456 becomes 1235 / 1e4, so 0.1235.
Json TemplateJson::Num(double v) {
  return engine::FloatToJson(static_cast<float>(std::round(v * 1e4) / 1e4));
}

Json TemplateJson::Vec(const engine::Vector3& v) { return Json::array({Num(v.x), Num(v.y), Num(v.z)}); }

Json TemplateJson::Ref(const std::string& id) { return Json{{"ref", id}}; }

Json TemplateJson::Component(const std::string& type, Json fields) {
  Json c = Json::object();
  c["type"] = type;
  c["fields"] = std::move(fields);
  return c;
}

Json TemplateJson::Object(const std::string& name, const std::string& id, const engine::Vector3& position) {
  Json o = Json::object();
  o["name"] = name;
  if (!id.empty()) o["id"] = id;
  o["layer"] = "Vehicle";
  o["position"] = Vec(position);
  return o;
}

// Returns the component array itself, so a caller can push more components onto it. Materials keep
// their order, and castShadows is written only when it is off.
Json TemplateJson::Renderer(const std::string& meshPath, const std::vector<std::string>& materials,
                            bool castShadows) {
  Json list = Json::array();
  for (const std::string& m : materials) list.push_back(m);
  Json renderer = Json{{"materials", list}};
  if (!castShadows) renderer["castShadows"] = false;
  return Json::array(
      {Component("MeshFilter", Json{{"sharedMesh", meshPath}}), Component("MeshRenderer", renderer)});
}

}  // namespace cargen
