/*
 * Lists the light in RenderWorld while enabled; listSlot_ identifies its entry for removal.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderWorld.h"

namespace engine {

void Light::OnEnable() { RenderWorld::Get().lights.Add(this, listSlot_); }
void Light::OnDisable() { RenderWorld::Get().lights.Remove(listSlot_); }

}  // namespace engine
