/*
 * Turns the text of a .json asset into a Template or a data asset, chosen by the top-level keys
 * and the requested type. Load parses and sorts out the file kinds, builds templates with
 * SceneBuilder and leaves data assets to ReadDataAsset, which creates the registered type and
 * fills its fields. A wrong file shape or type fails the load with a reason, while unknown keys
 * are reported and the asset is still returned.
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

LoadedAsset JsonAssetLoader::ReadDataAsset(const Json& json, const std::string& file, AssetStore* store) {
  // For JSON that is not an object, `found` equals end(), so the next test covers both cases.
  auto found = json.is_object() ? json.find("type") : json.end();
  if (found == json.end() || !found->is_string())
    return LoadedAsset::Fail("\"type\" must name an asset type");
  const Json& typeName = *found;
  const TypeInfo* type = TypeRegistry::Global().Find(typeName.get_ref<const std::string&>());
  if (!type) return LoadedAsset::Fail("unknown asset type \"" + typeName.get<std::string>() + "\"");
  if (type->kind != TypeKind::Asset || !type->create)
    return LoadedAsset::Fail("\"" + type->name + "\" is not an asset type that a data file can hold");
  if (type == TypeRegistry::Global().Find<Template>())
    return LoadedAsset::Fail("a template is written as a template file {\"root\": {...}}");
  std::unique_ptr<Object> made = type->create();
  // The cast relies on the TypeKind::Asset check above. release() hands ownership straight to the
  // new pointer.
  std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
  ValueReader reader(file, store);
  reader.SetOwner(asset->Id());
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() != "type" && it.key() != "fields" && it.key() != "format")
      reader.Problem(it.key(), "unknown key");
  }
  // Without "fields" the asset keeps the values it was created with.
  if (json.contains("fields")) reader.ReadFields(*type, *asset, json["fields"]);
  return LoadedAsset::Ok(std::move(asset));
}

// "root" is looked at first, then "objects", then "type", so a file with several of them is
// treated as the earliest.
LoadedAsset JsonAssetLoader::Load(const AssetLoadRequest& request) {
  LoadResult<Json> parsed = ParseJson(request.text);
  if (!parsed) return LoadedAsset::Fail("malformed JSON at " + parsed.Error());
  Json& json = parsed.Value();
  if (!json.is_object())
    return LoadedAsset::Fail(
        "not an asset file: expected {\"type\": ..., \"fields\": {...}} or {\"root\": {...}}");
  const bool wantsTemplate = request.type == typeid(Template);
  if (json.contains("root")) {
    // A template file answers a request for Template or for plain Asset, nothing else.
    if (!wantsTemplate && request.type != typeid(Asset))
      return LoadedAsset::Fail("it is a template file, not the asset type asked for");
    Runtime* runtime = Runtime::Current();
    if (!runtime) return LoadedAsset::Fail("templates need a running runtime to hold them");
    // The JSON is moved into the builder, so `json` must not be read after this.
    SceneBuilder builder(Template::StoreScene(*runtime), request.path, std::move(json), &request.store);
    if (!builder.Valid()) return LoadedAsset::Fail("the template file is not valid");
    builder.BuildAll();
    auto roots = builder.Roots();
    if (roots.empty()) return LoadedAsset::Fail("its root object could not be built");
    auto t = std::make_unique<Template>();
    // The root object lives in the runtime's store scene, not in the Template, so it can vanish
    // with the runtime; the file store then reads the file again.
    t->SetRoot(roots.front());
    t->SetName(roots.front()->Name());
    return LoadedAsset::Ok(std::move(t));
  }
  if (json.contains("objects")) return LoadedAsset::Fail("it is a scene file, not an asset");
  if (!json.contains("type"))
    return LoadedAsset::Fail(
        "not an asset file: expected {\"type\": ..., \"fields\": {...}} or {\"root\": {...}}");
  if (wantsTemplate) return LoadedAsset::Fail("it is a data asset, not a template file");
  // The requested type is not compared with the file's type here; FileAssetStore does that once
  // the asset is made.
  return ReadDataAsset(json, request.path, &request.store);
}

}  // namespace engine
