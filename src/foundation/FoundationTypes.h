#pragma once
// Registers the foundation subsystem's settings assets and records with the type registry (called once from
// RegisterGameTypes).
namespace Zavrin {
void RegisterFoundationTypes();
}
