#pragma once
// Registers the player subsystem's components and records with the type registry (called once from
// RegisterGameTypes).
namespace Zavrin {
void RegisterPlayerTypes();
}
