/*
 * Fills a trailer's parameters from a JSON file and refuses sizes that do not fit together. Load
 * reads the file and hands it to Parse, with the path as the source that opens Parse's messages.
 * Parse starts from the struct's defaults, overwrites them key by key through one ParamReader, and
 * compares sizes with each other only once every single value has passed.
 */
#include "bikegen/TrailerParams.h"

#include "bikegen/ParamReader.h"
#include "meshkit/GeneratorFiles.h"

namespace bikegen {

engine::LoadResult<TrailerParams> TrailerParams::Parse(const engine::Json& json, const std::string& source) {
  using Result = engine::LoadResult<TrailerParams>;
  TrailerParams p;
  ParamReader r(json, source);
  p.name = r.Text("name", p.name);
  p.mass = r.Number("mass", p.mass, 100, 3500);
  p.boxLength = r.Number("boxLength", p.boxLength, 1.2f, 6.0f);
  p.boxWidth = r.Number("boxWidth", p.boxWidth, 0.8f, 2.4f);
  p.boxHeight = r.Number("boxHeight", p.boxHeight, 0.3f, 2.5f);
  p.floorHeight = r.Number("floorHeight", p.floorHeight, 0.3f, 1.2f);
  p.ribs = r.Count("ribs", p.ribs, 0, 20);
  p.wheelRadius = r.Number("wheelRadius", p.wheelRadius, 0.15f, 0.45f);
  p.tyreWidth = r.Number("tyreWidth", p.tyreWidth, 0.08f, 0.35f);
  p.track = r.Number("track", p.track, 0.8f, 2.6f);
  p.axleSpacing = r.Number("axleSpacing", p.axleSpacing, 0.5f, 2.0f);
  p.suspensionTravel = r.Number("suspensionTravel", p.suspensionTravel, 0.05f, 0.3f);
  p.spring = r.Number("spring", p.spring, 1000, 300000);
  p.damper = r.Number("damper", p.damper, 0, 50000);
  p.drawbarLength = r.Number("drawbarLength", p.drawbarLength, 0.6f, 3.0f);
  p.couplingHeight = r.Number("couplingHeight", p.couplingHeight, 0.25f, 0.9f);
  p.legSetback = r.Number("legSetback", p.legSetback, 0.1f, 2.5f);
  p.legClearance = r.Number("legClearance", p.legClearance, 0, 0.2f);
  p.segments = r.Count("segments", p.segments, 8, 96);
  p.paint = r.Colour("paint", p.paint);
  p.chassis = r.Colour("chassis", p.chassis);
  p.metal = r.Colour("metal", p.metal);
  p.tyre = r.Colour("tyre", p.tyre);
  p.rim = r.Colour("rim", p.rim);
  p.tailLight = r.Colour("tailLight", p.tailLight, 10);
  p.markerLight = r.Colour("markerLight", p.markerLight, 10);
  std::string error;
  // Finish comes first so that the two checks below do not judge fallbacks standing in for bad
  // values. They do see defaults: a file that sets only boxWidth, to 1.6, is refused, because the
  // default track of 1.72 and tyre width of 0.16 put the tyre's inner side 0.78 from the middle,
  // short of 0.8 + 0.02.
  if (!r.Finish(error)) return Result::Fail(std::move(error));
  // The leg stands on the drawbar: it must not sit behind the box's front wall.
  if (p.legSetback >= p.drawbarLength - 0.05f)
    return Result::Fail(source + ": \"legSetback\" puts the support leg off the drawbar");
  // The tyres run beside the box, so they must clear its walls.
  if (0.5f * (p.track - p.tyreWidth) < 0.5f * p.boxWidth + 0.02f)
    return Result::Fail(source + ": \"track\" puts the tyres into the box's walls");
  return Result::Ok(p);
}

engine::LoadResult<TrailerParams> TrailerParams::Load(const std::string& path) {
  const engine::LoadResult<engine::Json> json = meshkit::ReadJsonFile(path);
  // A failed read keeps its own error text and never reaches Parse.
  if (!json) return engine::LoadResult<TrailerParams>::Fail(json.Error());
  return Parse(json.Value(), path);
}

}  // namespace bikegen
