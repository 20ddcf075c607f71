#pragma once
// Registers the rendering components and assets with the type registry, so content files and template
// copies know their fields, and the renderer's file loaders (glTF, images) with the asset store. Mesh
// and MeshFilter are registered with the engine's own types (engine/assets/AssetTypes.h). Safe to
// call more than once.
namespace engine {

void RegisterRenderTypes();

}  // namespace engine
