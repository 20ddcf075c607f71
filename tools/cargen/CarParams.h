#pragma once
// The shape of one generated car, read from tools/cargen/cars/<Id>.json. Lengths in metres in the
// car's frame: origin on the ground at the middle of the wheelbase, +z forward, +x right, +y up.
#include <string>

#include "engine/assets/ContentJson.h"
#include "engine/core/Color.h"
#include "engine/core/LoadResult.h"

namespace cargen {

enum class BodyStyle { Hatchback, Saloon, Pickup, Van, Coupe };

struct CarParams {
  std::string id;
  std::string displayName;
  BodyStyle style = BodyStyle::Saloon;
  int doors = 4;  // side doors: 2 or 4 (a van's sliding door counts as one of its side doors)
  bool spoiler = false;
  bool slidingDoor = false;
  bool midEngine = false;

  float length = 4.5f, width = 1.8f, height = 1.4f;
  float wheelbase = 2.7f, track = 1.55f, wheelRadius = 0.32f, wheelWidth = 0.21f;
  float rideHeight = 0.16f;    // underside of the sills
  float beltHeight = 0.9f;     // widest line of the body, where the side windows start
  float frontOverhang = 0.9f;  // nose ahead of the front axle; the rest of the overhang is behind
  float bonnetLength = 1.2f;   // nose to the foot of the windscreen
  float bootLength = 0.9f;     // tail to the foot of the rear window (or the cab's back for a pickup)
  float noseHeight = 0.7f;
  float cowlHeight = 0.95f;  // top of the bonnet at the windscreen
  float deckHeight = 1.0f;   // top of the boot lid where the rear window meets it
  float tailHeight = 0.95f;
  float roofFront = 0.3f;    // z of the top of the windscreen
  float roofRear = -0.8f;    // z of the top of the rear window
  float tumblehome = 0.12f;  // how much narrower the roof is than the belt (share of the half width)
  float planRoundness = 5;   // superellipse exponent of the outline seen from above: higher is boxier

  engine::Color paint = engine::Color::White();
  engine::Color trim{0.03f, 0.03f, 0.035f, 1};
  engine::Color rim{0.6f, 0.6f, 0.62f, 1};

  float FrontZ() const { return wheelbase * 0.5f + frontOverhang; }
  float RearZ() const { return FrontZ() - length; }
};

const char* StyleName(BodyStyle style);

// Reads and checks a parameter file's JSON, or says what is wrong with it.
engine::LoadResult<CarParams> ParseCarParams(const engine::Json& json);
engine::LoadResult<CarParams> LoadCarParams(const std::string& path);

}  // namespace cargen
