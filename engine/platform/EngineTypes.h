#pragma once
// Registers every engine component and asset type with the type registry, so content files can name
// them. Safe to call more than once.
namespace engine {
void RegisterEngineTypes();
}
