#pragma once
// Teaches the file asset store the renderer's file kinds: ".gltf" and ".glb" load as Mesh (the whole
// default scene, one sub-mesh per primitive), ".png" (and other images stb_image reads) as Texture.
// Safe to call more than once; RegisterRenderTypes() calls it.
namespace engine {

void RegisterRenderAssetLoaders();

}  // namespace engine
