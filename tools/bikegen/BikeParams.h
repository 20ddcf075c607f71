#pragma once
// The motorbike's parameters (tools/bikegen/Motorbike.json): sizes in metres, angles in degrees,
// masses in kilograms, colours as linear [r, g, b]. Missing keys keep the defaults below.
#include <string>

#include "engine/assets/ContentJson.h"
#include "engine/core/Color.h"
#include "engine/core/LoadResult.h"

namespace bikegen {

struct BikeParams {
  std::string name = "Motorbike";
  float mass = 200;  // bike and rider
  float wheelbase = 1.40f;
  float wheelRadius = 0.31f;
  float frontTyreWidth = 0.10f, rearTyreWidth = 0.14f;
  int spokes = 24;       // wire spokes per wheel; 0 gives a solid disc wheel
  int segments = 28;     // around each wheel
  int tubeSegments = 8;  // around each frame tube
  float suspensionTravel = 0.14f;
  float spring = 22000, damper = 2000;         // per wheel
  float forkRake = 24;                         // steering axis from vertical
  float forkLength = 0.68f;                    // front axle to steering head along the axis
  float pivotHeight = 0.42f, pivotZ = -0.12f;  // swing-arm pivot
  float seatHeight = 0.84f;
  float tubeRadius = 0.022f;
  float comHeight = 0.58f;  // bike and rider together
  float comShift = 0.35f;   // forward/back shift of the centre of mass for wheelies and stoppies
  engine::Color paint{0.55f, 0.05f, 0.03f}, frame{0.05f, 0.05f, 0.055f}, metal{0.62f, 0.63f, 0.65f},
      seat{0.03f, 0.03f, 0.03f}, suit{0.1f, 0.12f, 0.18f}, helmet{0.85f, 0.85f, 0.82f},
      tyre{0.02f, 0.02f, 0.02f}, rim{0.7f, 0.7f, 0.72f}, headlight{3.5f, 3.4f, 3.0f},
      tailLight{3.0f, 0.1f, 0.06f};

  // Reads `json` over the defaults; the reason when a value is outside its range or a key is
  // unknown.
  static engine::LoadResult<BikeParams> Parse(const engine::Json& json, const std::string& source);
  static engine::LoadResult<BikeParams> Load(const std::string& path);
};

}  // namespace bikegen
