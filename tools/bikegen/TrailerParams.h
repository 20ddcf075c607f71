#pragma once
// The box trailer's parameters (tools/bikegen/BoxTrailer.json): sizes in metres, masses in
// kilograms, colours as linear [r, g, b]. Missing keys keep the defaults below.
#include <string>

#include "engine/assets/ContentJson.h"
#include "engine/core/Color.h"
#include "engine/core/LoadResult.h"

namespace bikegen {

struct TrailerParams {
  std::string name = "BoxTrailer";
  float mass = 600;
  float boxLength = 2.6f, boxWidth = 1.4f, boxHeight = 1.3f;  // outside of the cargo box
  float floorHeight = 0.56f;                                  // top of the floor above the ground at rest
  int ribs = 5;                                               // upright ribs along each side
  float wheelRadius = 0.27f, tyreWidth = 0.16f;
  float track = 1.72f;        // between the wheels' centre planes
  float axleSpacing = 0.76f;  // between the two axles, centred under the box
  float suspensionTravel = 0.12f;
  float spring = 30000, damper = 3000;  // per wheel
  float drawbarLength = 1.3f;           // front wall of the box to the coupling point
  float couplingHeight = 0.45f;
  float legSetback = 0.45f;   // coupling point back to the support leg
  float legClearance = 0.0f;  // gap under the leg's foot while the trailer stands level
  int segments = 28;
  engine::Color paint{0.75f, 0.76f, 0.78f}, chassis{0.12f, 0.12f, 0.13f}, metal{0.5f, 0.5f, 0.52f},
      tyre{0.02f, 0.02f, 0.02f}, rim{0.55f, 0.55f, 0.57f}, tailLight{3.0f, 0.1f, 0.06f},
      markerLight{2.6f, 2.6f, 2.5f};

  static engine::LoadResult<TrailerParams> Parse(const engine::Json& json, const std::string& source);
  static engine::LoadResult<TrailerParams> Load(const std::string& path);
};

}  // namespace bikegen
