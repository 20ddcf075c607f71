/*
 * Gives the content tests component types to load, a scratch folder to load them from and a list
 * that records lifecycle hooks. RegisterTestTypes puts the components into the global type
 * registry under "Content..." names, and content text then refers to those names and to the field
 * names listed in the Describe functions. It has to run before such text is loaded. TempAssets
 * owns a folder on disk for the life of one object, and its Root is what a file store is opened
 * on. The hook list is shared by the whole process, so a test that reads it has to account for
 * earlier entries.
 */
#pragma once
// Test component types with one field of every kind content files support, a scratch assets folder
// written by the test, and a journal of lifecycle hooks.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/assets/CurveAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/EngineTypes.h"

namespace contenttest {

enum class Gear { Reverse = -1, Neutral = 0, First = 1, Second = 2 };

// Stands for the game's own layer type, mapped onto LayerIndex.
struct GameLayer {
  int value = 0;
};

}  // namespace contenttest

// An explicit specialization has to be declared in a namespace that encloses engine, so
// contenttest is closed here and reopened below. It also has to come before the first use that
// would instantiate the primary template, which is why it stands ahead of the Describe functions
// that register a Gear field.
template <>
struct engine::EnumNames<contenttest::Gear> {
  static constexpr engine::EnumEntry<contenttest::Gear> kNames[] = {{contenttest::Gear::Reverse, "Reverse"},
                                                                    {contenttest::Gear::Neutral, "Neutral"},
                                                                    {contenttest::Gear::First, "First"},
                                                                    {contenttest::Gear::Second, "Second"}};
};

// GameLayer takes all its field handling from LayerIndexTraits by inheritance. Like the enum names
// above, this must be seen before Everything::Describe uses a GameLayer field.
template <>
struct engine::FieldTraits<contenttest::GameLayer> : engine::LayerIndexTraits<contenttest::GameLayer> {};

namespace contenttest {

struct Spring {
  static constexpr const char* kTypeName = "ContentSpring";
  float stiffness = 1;
  float damping = 0.5f;
  Gear gear = Gear::Neutral;

  static void Describe(engine::TypeBuilder<Spring>& t) {
    t.Field("stiffness", &Spring::stiffness).Field("damping", &Spring::damping).Field("gear", &Spring::gear);
  }
};

class Target : public engine::Component {
 public:
  int hits = 0;
  static void Describe(engine::TypeBuilder<Target>& t) { t.Field("hits", &Target::hits); }
};

// One field of every supported type.
class Everything : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  double precise = 0;
  std::string label;
  Gear gear = Gear::Neutral;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Vector4 v4;
  engine::Quaternion rotation;
  engine::Color color;
  engine::LayerMask mask;
  engine::LayerIndex layer;
  GameLayer gameLayer;
  engine::AnimationCurve curve;
  std::vector<float> list;
  // The braces matter: without them the three ints of a default-initialized std::array would be
  // indeterminate, and a test comparing an unset field would read garbage.
  std::array<int, 3> triple{};
  Spring spring;
  std::vector<Spring> springs;
  engine::Ref<engine::SceneObject> object;
  engine::Ref<Target> target;
  engine::Ref<engine::CurveAsset> curveAsset;
  engine::Ref<engine::Template> spawn;

  static void Describe(engine::TypeBuilder<Everything>& t) {
    t.Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("precise", &Everything::precise)
        .Field("label", &Everything::label)
        .Field("gear", &Everything::gear)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("rotation", &Everything::rotation)
        .Field("color", &Everything::color)
        .Field("mask", &Everything::mask)
        .Field("layer", &Everything::layer)
        .Field("gameLayer", &Everything::gameLayer)
        .Field("curve", &Everything::curve)
        .Field("list", &Everything::list)
        .Field("triple", &Everything::triple)
        .Field("spring", &Everything::spring)
        .Field("springs", &Everything::springs)
        .Field("object", &Everything::object)
        .Field("target", &Everything::target)
        .Field("curveAsset", &Everything::curveAsset)
        .Field("spawn", &Everything::spawn);
  }
};

// A part of a template: a reference inside it, and a base type for lookups by base.
class Part : public engine::Component {
 public:
  float radius = 0.3f;
  engine::Ref<engine::SceneObject> anchor;
  engine::Ref<Part> partner;
  engine::AnimationCurve grip;

  static void Describe(engine::TypeBuilder<Part>& t) {
    t.Field("radius", &Part::radius).Field("anchor", &Part::anchor).Field("partner", &Part::partner);
    t.Field("grip", &Part::grip);
  }
};

// Records its hooks, and whether its reference was already set when OnCreate ran.
std::vector<std::string>& Journal();

class Probe : public engine::Component {
 public:
  engine::Ref<Target> target;
  // An object named "A" adds "A.create+target" when the reference is already set at this point,
  // and "A.create" when it is not.
  void OnCreate() override { Journal().push_back(Owner().Name() + ".create" + (target ? "+target" : "")); }
  void OnStart() override { Journal().push_back(Owner().Name() + ".start"); }
  static void Describe(engine::TypeBuilder<Probe>& t) { t.Field("target", &Probe::target); }
};

// Being inline with a function-local static, this yields one list for every source file that
// includes the header. Entries pile up across tests in the same process until a caller clears
// them.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Spring is absent because it is not a component: it is reached only as a field of Everything.
inline void RegisterTestTypes() {
  engine::RegisterEngineTypes();
  auto& types = engine::TypeRegistry::Global();
  types.AddComponent<Target>("ContentTarget");
  types.AddComponent<Everything>("ContentEverything");
  types.AddComponent<Part>("ContentPart");
  types.AddComponent<Probe>("ContentProbe");
}

// A scratch assets folder, removed at the end.
class TempAssets {
 public:
  TempAssets() {
    static int counter = 0;
    // The process id keeps parallel test runs apart, and the counter keeps several folders within
    // one process apart.
    base_ = std::filesystem::temp_directory_path() /
            ("zavrin-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process that had the same id would otherwise leak its files into
    // this test.
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_ / "assets");
  }
  ~TempAssets() {
    // The error_code overload reports failure without throwing a filesystem error, which would end
    // the program if it left a destructor.
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  // A copy would share the folder, and the first of the two to be destroyed would delete it under
  // the other.
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  std::string Root() const { return (base_ / "assets").string(); }
  // The parent of Root: a file placed here lies beyond the assets folder, yet is still removed
  // with it.
  std::string Outside() const { return base_.string(); }
  void Write(const std::string& path, const std::string& text) const {
    const auto file = base_ / "assets" / path;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps newlines as given, so sizes and columns match the text. The temporary
    // stream closes at the end of the statement, so the file is complete when Write returns.
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::filesystem::path base_;
};

}  // namespace contenttest
