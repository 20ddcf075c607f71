/*
 * Builds template and material JSON from small pieces. Numbers pass through Num, so positions,
 * colours and surface values are rounded alike; Object and Component make the nodes, and Material
 * and TemplateText turn finished trees into file text.
 */
#include "meshkit/TemplateJson.h"

#include <cmath>

namespace meshkit {

using engine::Json;

Json TemplateJson::Num(double v) {
  // Four decimals: 0.123456 becomes 1234.56, then 1235, then 0.1235. A tiny negative such as
  // -0.00003 rounds to minus zero, which the next line turns into plain zero.
  const double r = std::round(v * 1e4) / 1e4;
  return engine::FloatToJson(static_cast<float>(r == 0 ? 0.0 : r));  // no "-0.0" in the files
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

Json TemplateJson::Renderer(const std::string& meshPath, const std::vector<std::string>& materials,
                            bool castShadows) {
  Json list = Json::array();
  for (const std::string& m : materials) list.push_back(m);
  Json renderer = Json{{"materials", list}};
  // Written only when off, so a renderer that casts shadows carries no such field.
  if (!castShadows) renderer["castShadows"] = false;
  return Json::array(
      {Component("MeshFilter", Json{{"sharedMesh", meshPath}}), Component("MeshRenderer", renderer)});
}

std::string TemplateJson::Material(const engine::Color& base, float roughness, float metalness,
                                   const engine::Color& emission) {
  const auto colour = [](const engine::Color& c) {
    return Json::array({Num(c.r), Num(c.g), Num(c.b), Num(c.a)});
  };
  Json fields = Json::object();
  fields["baseColor"] = colour(base);
  fields["roughness"] = Num(roughness);
  fields["metalness"] = Num(metalness);
  // One channel above zero is enough to write the field; alpha does not count.
  if (emission.r > 0 || emission.g > 0 || emission.b > 0) fields["emission"] = colour(emission);
  Json json = Json::object();
  json["type"] = "Material";
  json["fields"] = fields;
  return engine::DumpJson(json);
}

std::string TemplateJson::TemplateText(const std::string& header, const Json& root) {
  Json file = Json::object();
  file["format"] = 1;
  file["root"] = root;
  // The header must be a single line: only its start gets the slashes, so a line break would spill
  // the rest into the JSON.
  return "// " + header + "\n" + engine::DumpJson(file);
}

}  // namespace meshkit
