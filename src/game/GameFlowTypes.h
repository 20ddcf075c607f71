#pragma once
// Registers the game subsystem's components and records with the type registry (called once from
// RegisterGameTypes).
namespace Zavrin {
void RegisterGameFlowTypes();
}
