#pragma once
// Registers the ground subsystem's components with the type registry (called once from
// RegisterGameTypes).
namespace Zavrin {
void RegisterGroundTypes();
}
