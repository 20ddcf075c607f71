#pragma once
// Registers the physics components and records with the type registry (names and designer fields).
namespace engine {

void RegisterPhysicsTypes();

}  // namespace engine
