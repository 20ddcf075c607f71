#pragma once
// Registers the ai subsystem's components and records with the type registry (called once from
// RegisterGameTypes).
namespace Zavrin {
void RegisterAiTypes();
}
