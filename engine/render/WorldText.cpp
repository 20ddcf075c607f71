/*
 * Lists the text in RenderWorld while enabled, keeping its slot for removal.
 */
#include "engine/render/WorldText.h"

#include "engine/render/RenderWorld.h"

namespace engine {

void WorldText::OnEnable() { RenderWorld::Get().texts.Add(this, listSlot_); }
void WorldText::OnDisable() { RenderWorld::Get().texts.Remove(listSlot_); }

}  // namespace engine
