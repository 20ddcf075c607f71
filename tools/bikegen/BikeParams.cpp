/*
 * Builds the motorbike's parameters from JSON, giving either a usable set or a failure with its
 * reason. Load reads the file, then hands the document to Parse with the path as its source name.
 * Parse starts from the struct's defaults, offers each as the fallback for its key, and lastly
 * checks two values against each other.
 */
#include "bikegen/BikeParams.h"

#include "bikegen/ParamReader.h"
#include "meshkit/GeneratorFiles.h"

namespace bikegen {

engine::LoadResult<BikeParams> BikeParams::Parse(const engine::Json& json, const std::string& source) {
  using Result = engine::LoadResult<BikeParams>;
  BikeParams p;
  ParamReader r(json, source);
  p.name = r.Text("name", p.name);
  p.mass = r.Number("mass", p.mass, 50, 1000);
  p.wheelbase = r.Number("wheelbase", p.wheelbase, 1.0f, 2.0f);
  p.wheelRadius = r.Number("wheelRadius", p.wheelRadius, 0.2f, 0.45f);
  p.frontTyreWidth = r.Number("frontTyreWidth", p.frontTyreWidth, 0.05f, 0.25f);
  p.rearTyreWidth = r.Number("rearTyreWidth", p.rearTyreWidth, 0.05f, 0.3f);
  p.spokes = r.Count("spokes", p.spokes, 0, 64);
  p.segments = r.Count("segments", p.segments, 8, 96);
  p.tubeSegments = r.Count("tubeSegments", p.tubeSegments, 4, 32);
  p.suspensionTravel = r.Number("suspensionTravel", p.suspensionTravel, 0.05f, 0.3f);
  p.spring = r.Number("spring", p.spring, 1000, 200000);
  p.damper = r.Number("damper", p.damper, 0, 50000);
  p.forkRake = r.Number("forkRake", p.forkRake, 0, 40);
  p.forkLength = r.Number("forkLength", p.forkLength, 0.4f, 1.0f);
  p.pivotHeight = r.Number("pivotHeight", p.pivotHeight, 0.25f, 0.7f);
  p.pivotZ = r.Number("pivotZ", p.pivotZ, -0.5f, 0.2f);
  p.seatHeight = r.Number("seatHeight", p.seatHeight, 0.6f, 1.1f);
  p.tubeRadius = r.Number("tubeRadius", p.tubeRadius, 0.01f, 0.05f);
  p.comHeight = r.Number("comHeight", p.comHeight, 0.3f, 1.0f);
  p.comShift = r.Number("comShift", p.comShift, 0, 0.7f);
  p.paint = r.Colour("paint", p.paint);
  p.frame = r.Colour("frame", p.frame);
  p.metal = r.Colour("metal", p.metal);
  p.seat = r.Colour("seat", p.seat);
  p.suit = r.Colour("suit", p.suit);
  p.helmet = r.Colour("helmet", p.helmet);
  p.tyre = r.Colour("tyre", p.tyre);
  p.rim = r.Colour("rim", p.rim);
  // The lamp colours default to channels above 1, such as 3.5, so both pass a 10 that the surface
  // colours leave out.
  p.headlight = r.Colour("headlight", p.headlight, 10);
  p.tailLight = r.Colour("tailLight", p.tailLight, 10);
  std::string error;
  // Asked once, after the last field has been read, so the check below works only on accepted
  // values.
  if (!r.Finish(error)) return Result::Fail(std::move(error));
  // The swing arm must reach back to the rear axle and the pivot must sit behind the engine.
  if (p.pivotZ <= -0.5f * p.wheelbase + 0.2f)
    return Result::Fail(source + ": \"pivotZ\" leaves the swing arm shorter than 0.2 m");
  // With a wheelbase of 1.0 the limit above is -0.3, so a pivotZ of -0.4 is inside its own range
  // yet refused. The defaults, 1.40 and -0.12, leave 0.58 m.
  return Result::Ok(p);
}

engine::LoadResult<BikeParams> BikeParams::Load(const std::string& path) {
  const engine::LoadResult<engine::Json> json = meshkit::ReadJsonFile(path);
  if (!json) return engine::LoadResult<BikeParams>::Fail(json.Error());
  return Parse(json.Value(), path);
}

}  // namespace bikegen
