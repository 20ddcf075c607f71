/*
 * Turns a car's JSON description into a checked CarParams, or into an error message that says what
 * is wrong. Loading from a path reads the JSON and hands it to the parser, which fills one
 * CarParams field by field, then tests the finished set against rules that tie the dimensions
 * together. The first problem found ends the work, so a caller gets either a complete set or a
 * single message. One table links style names to enum values and serves both parsing and the
 * lookup back to a name.
 */
#include "cargen/CarParams.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "meshkit/GeneratorFiles.h"

namespace cargen {
namespace {

struct StyleEntry {
  const char* name;
  BodyStyle style;
};
// Names are matched exactly, case included. The error text for an unknown style in ParseCarParams
// repeats them by hand, so a new style has to be added there as well.
constexpr StyleEntry kStyles[] = {{"hatchback", BodyStyle::Hatchback},
                                  {"saloon", BodyStyle::Saloon},
                                  {"pickup", BodyStyle::Pickup},
                                  {"van", BodyStyle::Van},
                                  {"coupe", BodyStyle::Coupe}};

// Writes out only on success; on failure error holds the message and out keeps its old value. A
// missing key is a failure here, so the dimension defaults in CarParams never stand in for one
// left out of the JSON.
bool ReadFloat(const engine::Json& json, const char* key, float& out, std::string& error) {
  if (!json.contains(key)) {
    error = fmt::format("\"{}\" is missing", key);
    return false;
  }
  if (!json[key].is_number()) {
    error = fmt::format("\"{}\" must be a number", key);
    return false;
  }
  out = json[key].get<float>();
  return true;
}

bool ReadColor(const engine::Json& json, const char* key, engine::Color& out, std::string& error) {
  // Returning true with out untouched keeps the default colour that CarParams was built with.
  if (!json.contains(key)) return true;  // colours are optional
  const engine::Json& c = json[key];
  if (!c.is_array() || (c.size() != 3 && c.size() != 4)) {
    error = fmt::format("\"{}\" must be [r, g, b] or [r, g, b, a]", key);
    return false;
  }
  // Alpha starts at 1, so a three-number colour is opaque: [0.2, 0.3, 0.4] gives 0.2, 0.3, 0.4, 1.
  float v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < c.size(); ++i) {
    if (!c[i].is_number()) {
      error = fmt::format("\"{}\" must hold numbers", key);
      return false;
    }
    v[i] = c[i].get<float>();
  }
  // Assigned only after every component has passed, so a bad entry never leaves a half-changed
  // colour.
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

const char* StyleName(BodyStyle style) {
  for (const StyleEntry& e : kStyles)
    if (e.style == style) return e.name;
  // Reached only by a value that has no entry in kStyles.
  return "?";
}

engine::LoadResult<CarParams> ParseCarParams(const engine::Json& json) {
  using Result = engine::LoadResult<CarParams>;
  if (!json.is_object()) return Result::Fail("expected an object");
  CarParams p;
  if (!json.contains("id") || !json["id"].is_string() || json["id"].get<std::string>().empty())
    return Result::Fail("\"id\" must be a non-empty string");
  p.id = json["id"].get<std::string>();
  // The id must already be read, as it doubles as the display name when "name" is absent.
  p.displayName = json.value("name", p.id);
  // A missing style becomes an empty string, which matches no entry and is refused below like an
  // unknown name.
  const std::string style = json.value("style", "");
  bool known = false;
  for (const StyleEntry& e : kStyles) {
    if (style == e.name) {
      p.style = e.style;
      known = true;
    }
  }
  if (!known)
    return Result::Fail(
        fmt::format("\"style\" \"{}\" is not one of hatchback, saloon, pickup, van, coupe", style));
  // The integer test comes before the conversion, so a fractional count is refused rather than cut
  // down to a valid one.
  if (!json.contains("doors") || !json["doors"].is_number_integer())
    return Result::Fail("\"doors\" must be an integer");
  p.doors = json["doors"].get<int>();
  if (p.doors != 2 && p.doors != 4)
    return Result::Fail(fmt::format("\"doors\" is {}; side doors come as 2 or 4", p.doors));
  p.spoiler = json.value("spoiler", false);
  p.slidingDoor = json.value("slidingDoor", false);
  p.midEngine = json.value("midEngine", false);

  const struct {
    const char* key;
    float* value;
  } floats[] = {{"length", &p.length},
                {"width", &p.width},
                {"height", &p.height},
                {"wheelbase", &p.wheelbase},
                {"track", &p.track},
                {"wheelRadius", &p.wheelRadius},
                {"wheelWidth", &p.wheelWidth},
                {"rideHeight", &p.rideHeight},
                {"beltHeight", &p.beltHeight},
                {"frontOverhang", &p.frontOverhang},
                {"bonnetLength", &p.bonnetLength},
                {"bootLength", &p.bootLength},
                {"noseHeight", &p.noseHeight},
                {"cowlHeight", &p.cowlHeight},
                {"deckHeight", &p.deckHeight},
                {"tailHeight", &p.tailHeight},
                {"roofFront", &p.roofFront},
                {"roofRear", &p.roofRear},
                {"tumblehome", &p.tumblehome},
                {"planRoundness", &p.planRoundness}};
  std::string error;
  // The table points into p, so each value lands straight in its field, and the first bad key in
  // table order is the one reported.
  for (const auto& f : floats)
    if (!ReadFloat(json, f.key, *f.value, error)) return Result::Fail(std::move(error));
  if (!ReadColor(json, "paint", p.paint, error) || !ReadColor(json, "trim", p.trim, error) ||
      !ReadColor(json, "rim", p.rim, error))
    return Result::Fail(std::move(error));

  // The checks the generator relies on: every check names the rule it guards.
  const float rear = p.length - p.wheelbase - p.frontOverhang;
  // Wheel diameter plus 6 cm. With a radius of 0.32 this is 0.70, so the belt line must be at
  // least 0.75 high.
  const float archTop = 2 * p.wheelRadius + 0.06f;
  // All conditions are worked out as the table is built, so p must be completely filled by now.
  // For the roof rule, the default sizes give FrontZ 2.25 and RearZ -2.25: roofFront may be at
  // most 2.25 - 1.2 - 0.1 = 0.95, and roofRear at least -2.25 + 0.9 + 0.05 = -1.3.
  const struct {
    bool ok;
    const char* what;
  } rules[] = {
      {p.length > 0 && p.width > 0 && p.height > 0, "length, width and height must be positive"},
      {p.wheelbase > 0 && p.wheelbase < p.length, "the wheelbase must fit in the length"},
      {p.track > 0 && p.track + p.wheelWidth <= p.width + 0.02f, "the wheels must fit in the width"},
      {p.wheelRadius > 0 && p.wheelWidth > 0, "the wheels need a positive radius and width"},
      {p.frontOverhang > p.wheelRadius + 0.1f && rear > p.wheelRadius + 0.1f,
       "each overhang must clear its wheel arch"},
      {p.rideHeight > 0 && p.rideHeight < p.wheelRadius, "the ride height must be below the axles"},
      {p.beltHeight >= archTop + 0.05f, "the belt line must stand 5 cm above the wheel arches"},
      {p.beltHeight < p.height - 0.1f, "the belt line must be below the roof"},
      {p.noseHeight > p.rideHeight && p.tailHeight > p.rideHeight,
       "nose and tail must stand above the sills"},
      {p.bonnetLength > 0.3f && p.bootLength > 0.05f && p.bonnetLength + p.bootLength < p.length - 0.5f,
       "bonnet and boot must leave room for the cabin"},
      {p.roofFront <= p.FrontZ() - p.bonnetLength - 0.1f && p.roofRear < p.roofFront - 0.3f &&
           p.roofRear >= p.RearZ() + p.bootLength + 0.05f,
       "the roof must lie between the windscreen and the rear window"},
      {p.tumblehome >= 0 && p.tumblehome < 0.5f, "tumblehome must be in [0, 0.5)"},
      {p.planRoundness >= 2, "planRoundness must be at least 2"},
  };
  // Table order decides the message when several rules are broken at once.
  for (const auto& r : rules)
    if (!r.ok) return Result::Fail(r.what);
  return Result::Ok(std::move(p));
}

engine::LoadResult<CarParams> LoadCarParams(const std::string& path) {
  using Result = engine::LoadResult<CarParams>;
  const engine::LoadResult<engine::Json> json = meshkit::ReadJsonFile(path);
  // A read error is passed on unchanged, while a parameter error gets the path put in front,
  // because ParseCarParams sees only the JSON and cannot name the file.
  if (!json) return Result::Fail(json.Error());
  Result params = ParseCarParams(json.Value());
  if (!params) return Result::Fail(fmt::format("{}: {}", path, params.Error()));
  return params;
}

}  // namespace cargen
