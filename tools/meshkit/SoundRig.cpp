/*
 * Builds the JSON objects that give a vehicle its sounds. Load fills the list of engine families
 * and has to succeed before AddToVehicle can serve a car or bike. AddToVehicle picks CarSounds or
 * VehicleSounds from the root's controller; both start from VehicleFields and end in Sounds, which
 * adds the shared sources and wraps everything in one object. Fields point to sources by id, so
 * the id in a SourceRef must match the one given to its SourceObject.
 */
#include "meshkit/SoundRig.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "meshkit/TemplateJson.h"

namespace meshkit {
namespace {

using engine::Json;
using T = TemplateJson;

std::string Clip(const std::string& name) { return "sounds/" + name + ".wav"; }

Json SourceRef(const std::string& id) { return Json{{"ref", id}, {"component", "AudioSource"}}; }

// Heard close by, gone at a distance: a computer car across the track does not fill the mix.
Json Source(const std::string& clip, bool loop, bool playOnAwake, float volume, float blend,
            float minDistance, float maxDistance) {
  Json f = Json::object();
  // An empty name leaves the field out, as for the Effects source, which has no clip of its own.
  if (!clip.empty()) f["clip"] = clip;
  f["loop"] = loop;
  f["playOnAwake"] = playOnAwake;
  f["volume"] = T::Num(volume);
  f["spatialBlend"] = T::Num(blend);
  f["minDistance"] = T::Num(minDistance);
  f["maxDistance"] = T::Num(maxDistance);
  f["rolloffMode"] = "Linear";
  return f;
}

Json SourceObject(const std::string& name, const std::string& id, Json fields) {
  Json o = T::Object(name, id, {0, 0, 0});
  o["components"] = Json::array({T::Component("AudioSource", std::move(fields))});
  return o;
}

Json Band(const std::string& clip, float min, float max) {
  Json e = Json::object();
  e["Clip"] = Clip(clip);
  e["CollisionMask"] = Json(static_cast<uint64_t>(0xFFFFFFFFu));  // every layer
  e["MinMagnitudeCollision"] = T::Num(min);
  // JSON has no number for infinity, so an open upper end is written as a string.
  e["MaxMagnitudeCollision"] = std::isinf(max) ? Json("Infinity") : T::Num(max);
  return e;
}

Json Ground(const char* type, const char* idle, const char* slip) {
  return Json{{"GroundType", type}, {"IdleGroundClip", Clip(idle)}, {"SlipGroundClip", Clip(slip)}};
}

// The root's component of one of these types, or null.
const Json* RootComponent(const Json& root, std::initializer_list<const char*> types) {
  // The test must come first, because indexing a const object by a missing key is undefined. The
  // result points into `root` and is the first match in component order, whatever the order of
  // `types`.
  if (!root.contains("components")) return nullptr;
  for (const Json& c : root["components"])
    for (const char* type : types)
      if (c.value("type", "") == type) return &c;
  return nullptr;
}

}  // namespace

bool SoundRig::AddToVehicle(Json& root, const std::string& family, std::string& error) const {
  if (const Json* car = RootComponent(root, {"BikeController", "CarController"})) {
    const Family* f = FindFamily(family);
    // An unknown family fails before anything is added, so the root stays as it was.
    if (!f) {
      error = fmt::format("sounds/sounds.json has no engine family \"{}\"", family);
      return false;
    }
    // Taken as a copy, so nothing below depends on `car` while the root is being changed.
    const Json fields = car->value("fields", Json::object());
    // Without Engine fields the defaults apply: 1200 to 10000 rpm, no turbo and no boost.
    const Json engine = fields.value("Engine", Json::object());
    root["children"].push_back(CarSounds(*f, engine.value("MinRPM", 1200.0f),
                                         engine.value("MaxRPM", 10000.0f), engine.value("EnableTurbo", false),
                                         engine.value("EnableBoost", false), Json::object()));
  } else if (RootComponent(root, {"TrailerController", "VehicleController"})) {
    // `family` is not looked at here, so a trailer may pass any name.
    root["children"].push_back(VehicleSounds());
  }
  return true;
}

bool SoundRig::Load(const std::string& assets, std::string& error) {
  const std::string path = assets + "/sounds/sounds.json";
  std::ifstream in(path);
  if (!in) {
    error = fmt::format("{}: cannot be read", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, bad text comes back as a discarded value, which has to be tested
  // before the keys are looked up.
  const Json index = Json::parse(text.str(), nullptr, false);
  if (index.is_discarded() || !index.contains("engines") || !index.contains("clips")) {
    error = fmt::format("{}: not the sound index (no engines or clips)", path);
    return false;
  }
  // Gives 0 both for a clip that is not listed and for one without a base rpm, so a single test
  // below covers the two cases.
  auto baseRpm = [&](const std::string& clip) {
    for (const Json& c : index["clips"])
      if (c.value("name", "") == clip) return c.value("baseRpm", 0.0f);
    return 0.0f;
  };
  // The old families go only once the index has parsed and holds both keys. If an entry is
  // rejected below, those read before it stay in the list.
  families_.clear();
  for (const Json& e : index["engines"]) {
    Family f;
    f.name = e.value("family", "");
    f.low = Clip(e.value("low", ""));
    f.mid = Clip(e.value("mid", ""));
    f.high = Clip(e.value("high", ""));
    f.start = Clip(e.value("start", ""));
    f.stop = Clip(e.value("stop", ""));
    // Looked up by the plain name from the index, not by the path Clip makes of it. CarSounds
    // divides by this number, so zero must not get through.
    f.baseRpm = baseRpm(e.value("low", ""));
    if (f.name.empty() || f.baseRpm <= 0) {
      error = fmt::format("{}: engine family '{}' lacks its loops' base rpm", path, f.name);
      return false;
    }
    // One pitch drives every loop: loops made at different rpm would each be heard off the engine.
    if (baseRpm(e.value("mid", "")) != f.baseRpm || baseRpm(e.value("high", "")) != f.baseRpm) {
      error = fmt::format("{}: engine family '{}' has loops made at different base rpm", path, f.name);
      return false;
    }
    families_.push_back(f);
  }
  return true;
}

// The pointer leads into families_ and holds until the next Load. Names must match exactly, and of
// two equal names the first wins.
const SoundRig::Family* SoundRig::FindFamily(const std::string& name) const {
  for (const Family& f : families_)
    if (f.name == name) return &f;
  return nullptr;
}

Json SoundRig::VehicleFields() const {
  Json f = Json::object();
  f["LowSuspensionClip"] = Clip("suspension/low");
  f["MediumSuspensionClip"] = Clip("suspension/medium");
  f["HighSuspensionClip"] = Clip("suspension/high");
  // This id and those of the friction and effects sources below belong to objects that Sounds
  // creates for every vehicle.
  f["WheelsEffectSourceRef"] = SourceRef("sfx-wheels");
  // One row per surface kind the ground configurations use; Default falls back to the first.
  f["GroundSounds"] = Json::array({Ground("Asphalt", "tyres/roll_asphalt", "tyres/squeal"),
                                   Ground("Ground", "tyres/roll_dirt", "tyres/slide_dirt"),
                                   Ground("Dirt", "tyres/roll_dirt", "tyres/slide_dirt"),
                                   Ground("Gravel", "tyres/roll_gravel", "tyres/slide_gravel"),
                                   Ground("Sand", "tyres/roll_sand", "tyres/slide_sand"),
                                   Ground("Desert", "tyres/roll_sand", "tyres/slide_sand")});
  f["DefaultCollisionClip"] = Clip("collision/hard_2");
  // The bands meet at 6 and 15 and the last is open, so no magnitude from 0 up falls in a gap. The
  // friction bands below meet at 8 in the same way.
  f["CollisionEvents"] = Json::array({Band("collision/soft_1", 0, 6), Band("collision/medium_1", 6, 15),
                                      Band("collision/hard_1", 15, INFINITY)});
  f["FrictionEffectSourceRef"] = SourceRef("sfx-friction");
  f["DefaultFrictionClip"] = Clip("scrape/light");
  f["FrictionEvents"] = Json::array({Band("scrape/light", 0, 8), Band("scrape/heavy", 8, INFINITY)});
  f["EasyShardsClip"] = Clip("glass/easy");
  f["MediumShardsClip"] = Clip("glass/medium");
  f["HardShardsClip"] = Clip("glass/hard");
  f["OtherEffectsSource"] = SourceRef("sfx-effects");
  return f;
}

Json SoundRig::Sounds(const std::string& component, Json fields, Json sources) const {
  // The shared sources go after those the caller passed in. Wheels and Friction are loops that
  // neither play on awake nor have any volume at first; Effects has full volume but no clip.
  sources.push_back(
      SourceObject("Wheels", "sfx-wheels", Source(Clip("tyres/roll_asphalt"), true, false, 0, 1, 3, 80)));
  sources.push_back(
      SourceObject("Friction", "sfx-friction", Source(Clip("scrape/light"), true, false, 0, 1, 3, 80)));
  sources.push_back(SourceObject("Effects", "sfx-effects", Source("", false, false, 1, 1, 4, 120)));
  Json sounds = T::Object("Sounds", "sfx", {0, 0, 0});
  sounds["components"] = Json::array({T::Component(component, std::move(fields))});
  sounds["children"] = std::move(sources);
  return sounds;
}

Json SoundRig::VehicleSounds() const { return Sounds("VehicleSFX", VehicleFields(), Json::array()); }

Json SoundRig::CarSounds(const Family& family, float minRpm, float maxRpm, bool turbo, bool boost,
                         const Json& overrides) const {
  Json f = VehicleFields();
  f["EngineSourceRef"] = SourceRef("sfx-engine");
  f["StartEngineClip"] = family.start;
  f["StopEngineClip"] = family.stop;
  f["LowEngineClip"] = family.low;
  f["MediumEngineClip"] = family.mid;
  f["HighEngineClip"] = family.high;
  // Rounded to thousandths. With a base of 2400 rpm, a minimum of 1200 gives 0.5 and a maximum of
  // 10000 gives 4.167.
  f["MinEnginePitch"] = T::Num(std::round(minRpm / family.baseRpm * 1000) / 1000);
  f["MaxEnginePitch"] = T::Num(std::round(maxRpm / family.baseRpm * 1000) / 1000);
  f["TurboBlowOffClip"] = Clip("turbo/blowoff");
  f["BackFireClips"] = Json::array({Clip("backfire/pop_1"), Clip("backfire/pop_2"), Clip("backfire/pop_3")});
  Json sources = Json::array();
  sources.push_back(SourceObject("Engine", "sfx-engine", Source(family.low, true, true, 1, 1, 6, 150)));
  // Field and object are added together, here and for the boost, so a car without the part has no
  // reference to a missing source. The turbo loop plays from the start at volume 0.
  if (turbo) {
    f["TurboSource"] = SourceRef("sfx-turbo");
    sources.push_back(
        SourceObject("Turbo", "sfx-turbo", Source(Clip("turbo/whistle"), true, true, 0, 1, 4, 100)));
  }
  if (boost) {
    f["BoostSource"] = SourceRef("sfx-boost");
    sources.push_back(
        SourceObject("Boost", "sfx-boost", Source(Clip("boost/loop"), true, false, 0.8f, 1, 4, 100)));
  }
  // The wind is the driver's own: flat, never heard from another car.
  f["SpeedWindSource"] = SourceRef("sfx-wind");
  sources.push_back(SourceObject("Wind", "sfx-wind", Source(Clip("wind/loop"), true, false, 0, 0, 1, 10)));
  // An override replaces a whole top-level field: a new CollisionEvents list takes the place of
  // all three bands. It changes only the component's fields, not the audio sources built above.
  for (auto it = overrides.begin(); it != overrides.end(); ++it) f[it.key()] = it.value();
  return Sounds("CarSFX", std::move(f), std::move(sources));
}

}  // namespace meshkit
