/*
 * Holds the process's one RenderWorld, built on first use.
 */
#include "engine/render/RenderWorld.h"

namespace engine {

RenderWorld& RenderWorld::Get() {
  static RenderWorld world;
  return world;
}

}  // namespace engine
