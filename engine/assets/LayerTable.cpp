/*
 * Keeps the layer names in an array whose index is the layer number and answers look-ups in both
 * directions from it. Loading goes from file to text to JSON and fills a scratch array that
 * replaces the table only after each entry has passed, so a failed load keeps the old names. One
 * shared table is built on first use, and other tables can be made beside it, each starting from
 * the defaults. An empty string marks a layer without a name.
 */
#include "engine/assets/LayerTable.h"

#include <fstream>
#include <sstream>

#include "engine/assets/AssetPaths.h"
#include "engine/assets/ContentJson.h"
#include "engine/core/Log.h"

namespace engine {

LayerTable::LayerTable() { ResetToDefaults(); }

LayerTable& LayerTable::Global() {
  static LayerTable table = [] {
    LayerTable t;
    const std::string file = AssetPaths::DefaultRoot() + "/settings/layers.json";
    // A project without the file keeps the defaults quietly, since LoadFile would log an error for
    // it.
    if (std::ifstream(file).good()) t.LoadFile(file);
    return t;
  }();
  return table;
}

void LayerTable::ResetToDefaults() {
  names_ = {};
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unnamed layers hold "", so without this test an empty name would match the first of them,
  // layer 3 in the default table.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  // The function returns a reference, so the empty result must outlive the call.
  static const std::string none;
  return layer >= 0 && layer < kCount ? names_[static_cast<size_t>(layer)] : none;
}

LayerMask LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
  LayerMask mask;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    if (layer < 0) {
      log::Error("Layer mask: no layer is named \"{}\"", n);
      continue;
    }
    mask = mask.With(layer);
  }
  return mask;
}

void LayerTable::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) {
    log::Error("Layer {} cannot be named \"{}\": layers run from 0 to 31", layer, name);
    return;
  }
  names_[static_cast<size_t>(layer)] = std::move(name);
}

bool LayerTable::LoadText(std::string_view text, std::string_view file) {
  LoadResult<Json> parsed = ParseJson(text);
  if (!parsed) {
    log::Error("{}: malformed JSON at {}", file, parsed.Error());
    return false;
  }
  Json& json = parsed.Value();
  if (!json.is_object() || !json.contains("layers") || !json["layers"].is_array()) {
    log::Error("{}: expected {{\"layers\": [32 names]}}", file);
    return false;
  }
  const Json& list = json["layers"];
  if (list.size() > kCount) {
    log::Error("{}: layers: {} names given, at most 32 layers exist", file, list.size());
    return false;
  }
  std::array<std::string, kCount> names{};
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string()) {
      log::Error("{}: layers[{}]: expected a string", file, i);
      return false;
    }
    names[i] = list[i].get<std::string>();
    for (size_t k = 0; k < i; ++k) {
      // Empty names may repeat; others may not. ["A", "", "A"] fails at i = 2 against k = 0.
      if (!names[i].empty() && names[k] == names[i]) {
        log::Error("{}: layers[{}]: \"{}\" already names layer {}", file, i, names[i], k);
        return false;
      }
    }
  }
  // The whole table is replaced, not merged: a list of three names also clears "Water" and "UI".
  names_ = std::move(names);
  return true;
}

bool LayerTable::LoadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("{}: cannot be read", file);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), file);
}

std::string LayerTable::ToText() const {
  Json list = Json::array();
  // Unnamed layers are written as "" too, so each name keeps its position and thus its number.
  for (const auto& n : names_) list.push_back(n);
  Json doc;
  doc["layers"] = std::move(list);
  return DumpJson(doc);
}

}  // namespace engine
