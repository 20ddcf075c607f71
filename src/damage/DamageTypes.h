#pragma once
// Registers the damage subsystem's components with the type registry (called once from
// RegisterGameTypes).
namespace Zavrin {
void RegisterDamageTypes();
}
