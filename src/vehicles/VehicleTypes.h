#pragma once
// Registers the vehicles subsystem's components and records with the type registry (called once from
// RegisterGameTypes).
namespace Zavrin {
void RegisterVehicleTypes();
}
