#pragma once
// Registers the content layer's own types (meshes, curves, templates, mesh filters) with the type
// registry, so content files can name them. Safe to call more than once.
namespace engine {
void RegisterAssetTypes();
}
