/*
 * Decides from the top-level keys what a .json asset is. A file with "root" goes through
 * SceneBuilder into the runtime's template store and is wrapped in a Template; one with "type"
 * goes to ReadDataAsset, which creates the registered type and fills it with a ValueReader. What
 * stops a load comes back in the error text, while unknown keys in a data asset are reported to
 * the reader and the asset still loads.
 */
#include "engine/assets/JsonAssetLoader.h"

#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/assets/ValueReader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

std::unique_ptr<Asset> JsonAssetLoader::ReadDataAsset(const Json& json, const std::string& file,
                                                      AssetStore* store, std::string& error) {
  // A value that is not an object takes the end iterator too, so one check covers it and a missing
  // "type".
  auto found = json.is_object() ? json.find("type") : json.end();
  if (found == json.end() || !found->is_string()) {
    error = "\"type\" must name an asset type";
    return nullptr;
  }
  const Json& typeName = *found;
  const TypeInfo* type = TypeRegistry::Global().Find(typeName.get_ref<const std::string&>());
  if (!type) {
    error = "unknown asset type \"" + typeName.get<std::string>() + "\"";
    return nullptr;
  }
  // A type without a create function cannot be instantiated, even if it is registered as an asset.
  if (type->kind != TypeKind::Asset || !type->create) {
    error = "\"" + type->name + "\" is not an asset type that a data file can hold";
    return nullptr;
  }
  if (type == TypeRegistry::Global().Find<Template>()) {
    error = "a template is written as a template file {\"root\": {...}}";
    return nullptr;
  }
  std::unique_ptr<Object> made = type->create();
  // The cast relies on the kind check above; release hands the object over without a moment of
  // double ownership.
  std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
  ValueReader reader(file, store);
  reader.SetOwner(asset->Id());
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() != "type" && it.key() != "fields" && it.key() != "format")
      reader.Problem(it.key(), "unknown key");
  }
  // Without "fields" the asset keeps the values it was created with.
  if (json.contains("fields")) reader.ReadFields(*type, *asset, json["fields"]);
  return asset;
}

std::unique_ptr<Asset> JsonAssetLoader::Load(const AssetLoadRequest& request, std::string& error) {
  Json json;
  std::string parseError;
  if (!ParseJson(request.text, json, parseError)) {
    error = "malformed JSON at " + parseError;
    return nullptr;
  }
  if (!json.is_object()) {
    error = "not an asset file: expected {\"type\": ..., \"fields\": {...}} or {\"root\": {...}}";
    return nullptr;
  }
  const bool wantsTemplate = request.type == typeid(Template);
  if (json.contains("root")) {
    // A caller that asks for plain Asset takes either kind of file; a specific type rules
    // templates out.
    if (!wantsTemplate && request.type != typeid(Asset)) {
      error = "it is a template file, not the asset type asked for";
      return nullptr;
    }
    Runtime* runtime = Runtime::Current();
    if (!runtime) {
      error = "templates need a running runtime to hold them";
      return nullptr;
    }
    // The document moves into the builder, so json must not be read after this line.
    SceneBuilder builder(Template::StoreScene(*runtime), request.path, std::move(json), &request.store);
    if (!builder.Valid()) {
      error = "the template file is not valid";
      return nullptr;
    }
    builder.BuildAll();
    // Can be empty even for a valid document, for instance when the root entry names a template
    // that does not load.
    auto roots = builder.Roots();
    if (roots.empty()) {
      error = "its root object could not be built";
      return nullptr;
    }
    auto t = std::make_unique<Template>();
    // A template document queues a single root entry, so the first root is the whole template.
    t->SetRoot(roots.front());
    // Taken from the root object, so the store falls back to the file name only when this is
    // empty.
    t->SetName(roots.front()->Name());
    return t;
  }
  if (json.contains("objects")) {
    error = "it is a scene file, not an asset";
    return nullptr;
  }
  if (!json.contains("type")) {
    error = "not an asset file: expected {\"type\": ..., \"fields\": {...}} or {\"root\": {...}}";
    return nullptr;
  }
  if (wantsTemplate) {
    error = "it is a data asset, not a template file";
    return nullptr;
  }
  return ReadDataAsset(json, request.path, &request.store, error);
}

}  // namespace engine
