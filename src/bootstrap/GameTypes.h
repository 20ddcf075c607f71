#pragma once
// Registers every game component and record type with the engine's type registry, so content files
// and template copies can name them: each subsystem's own Register...Types, bottom up. Safe to call
// more than once.
namespace Zavrin {
void RegisterGameTypes();
}
