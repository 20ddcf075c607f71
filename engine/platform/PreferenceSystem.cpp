/*
 * Hands real time to the store, which decides when to write.
 */
#include "engine/platform/PreferenceSystem.h"

#include "engine/core/Time.h"

namespace engine {

void PreferenceSystem::BeginFrame() { store_.Update(Time::RealtimeSinceStartup()); }

}  // namespace engine
