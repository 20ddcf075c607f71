/*
 * Turns JSON from content files into typed field values, using type descriptions and codecs.
 * ReadFields, ReadFieldPath and ReadLabelled are the ways in; they find the address of a value and
 * hand it with its codec to Read, which picks a reader by kind and comes back to itself for list
 * elements and record fields. The labels_ stack follows this descent, so a push needs its pop on
 * each way out, or later messages name the wrong field. A failure is logged and counted in errors_
 * where it is found, and comes back to the caller as false.
 */
#include "engine/assets/ValueReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/assets/ContentOrigins.h"
#include "engine/assets/CurveAsset.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/LayerTable.h"
#include "engine/assets/ObjectPaths.h"
#include "engine/core/AssetStore.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

// ReadFloats pairs key i with output float i, so the order here has to match the order of the
// members in the vector, quaternion and colour types. Shorter vectors use only the first entries.
const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgba[] = {"r", "g", "b", "a"};

// The default case covers the integer, unsigned and float kinds, which share one wording. The
// results carry their article so that Expected can put them straight into a sentence.
const char* KindName(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// Gives, for example, "expected a number, found a list". It only builds the text; the caller
// passes it to Fail.
std::string Expected(const char* what, const Json& json) {
  return std::string("expected ") + what + ", found " + KindName(json);
}

// Accepts both letter cases, so 'b' and 'B' both give 11. On a character that is no hex digit it
// returns false and leaves v as it was.
bool HexDigit(char c, int& v) {
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  } else {
    return false;
  }
  return true;
}

}  // namespace

ValueReader::ValueReader(std::string file, AssetStore* store, const LocalIds* ids)
    : file_(std::move(file)), store_(store), ids_(ids) {}

// Keeps a pointer, not a copy: Where() follows it whenever a message is logged, so the object has
// to stay alive until another call replaces it. Clearing the text keeps an earlier label from
// showing up if object is null.
void ValueReader::SetObject(const SceneObject* object) {
  object_ = object;
  objectText_.clear();
}

// Drops the object pointer because Where() prefers the object to the text whenever both are
// present.
void ValueReader::SetObjectText(std::string text) {
  object_ = nullptr;
  objectText_ = std::move(text);
}

// Joins the segments from position `from` on: names are parted by dots and an index attaches
// directly. The labels Car, gears, [2], ratio give "Car.gears[2].ratio", and with from = 1
// "gears[2].ratio". The dot depends on the text so far being non-empty, so no result starts with
// one.
std::string ValueReader::LabelText(size_t from) const {
  std::string text;
  for (size_t i = from; i < labels_.size(); ++i) {
    const Segment& s = labels_[i];
    if (s.isIndex) {
      text += '[';
      text += std::to_string(s.index);
      text += ']';
    } else {
      if (!text.empty()) text += '.';
      text += s.name;
    }
  }
  return text;
}

// The file name, followed by the object's path or its replacement text if there is one. The path
// is worked out anew for each message.
std::string ValueReader::Where() const {
  std::string where = file_;
  const std::string object = object_ ? ObjectPaths::FromRoot(*object_) : objectText_;
  if (!object.empty()) where += ": " + object;
  return where;
}

// Call it while the failing value's label is still on the stack, so before the matching Pop. The
// constant false lets a reader log and leave in one statement, as in `return Fail(...)`.
bool ValueReader::Fail(std::string_view problem) {
  ++errors_;
  const std::string label = LabelText();
  if (label.empty()) {
    log::Error("{}: {}", Where(), problem);
  } else {
    log::Error("{}: {}: {}", Where(), label, problem);
  }
  return false;
}

// Counts towards Errors() like Fail, but ignores the label stack and uses the given label alone.
void ValueReader::Problem(std::string_view label, std::string_view problem) {
  ++errors_;
  if (label.empty()) {
    log::Error("{}: {}", Where(), problem);
  } else {
    log::Error("{}: {}: {}", Where(), label, problem);
  }
}

// A FileAssetStore can tell why a load failed, so its own result is passed on. Other stores only
// answer with a pointer, and null becomes a general reason here. It is static because ValueWriter
// also loads through it, without a reader at hand.
LoadResult<Asset*> ValueReader::LoadAsset(AssetStore* store, std::string_view path,
                                          const std::type_info& type) {
  using Result = LoadResult<Asset*>;
  if (!store) return Result::Fail("no asset store is installed");
  if (auto* files = dynamic_cast<FileAssetStore*>(store)) return files->TryLoad(path, type);
  Asset* asset = store->Load(path, type);
  if (!asset) return Result::Fail("the asset store has no such asset");
  return Result::Ok(asset);
}

// --- fields ----------------------------------------------------------------------------------------

namespace {
// Searches from the type itself towards its bases, so a field of the derived type hides a base
// field of the same name. `level` receives the type that declares the field, which the caller
// needs to find the right address; it stays untouched if nothing is found.
const FieldInfo* FindLevelField(const TypeInfo& type, std::string_view name, const TypeInfo*& level) {
  for (const TypeInfo* t = &type; t; t = t->base) {
    if (const FieldInfo* f = t->FindOwnField(name)) {
      level = t;
      return f;
    }
  }
  return nullptr;
}
}  // namespace

// The type name goes on the stack first, which gives labels such as "BoxCollider.size"; ReadCurve
// relies on it being the first label. An unknown or unreadable field is logged and the loop goes
// on. Fields that the JSON does not mention keep their values.
void ValueReader::ReadFields(const TypeInfo& type, Object& object, const Json& fields) {
  Push(type.name);
  if (!fields.is_object()) {
    Fail(Expected("an object of fields", fields));
    Pop();
    return;
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const TypeInfo* level = nullptr;
    const FieldInfo* f = FindLevelField(type, it.key(), level);
    Push(it.key());
    if (!f) {
      Fail("unknown field");
    } else {
      // A field's address is relative to the type that declares it. With several base classes that
      // part may not start where the Object part does, so self converts the pointer first.
      void* base = level->self ? level->self(&object) : &object;
      Read(f->Codec(), f->Address(base), it.value());
    }
    Pop();
  }
  Pop();
}

// Walks the path one dotted step at a time, keeping `address` and `codec` in step: after each step
// they describe the value reached so far. For "gears[2]" they first describe the whole list, then
// its third element. Only after the last step is the JSON read, into that final address.
bool ValueReader::ReadFieldPath(const TypeInfo& type, Object& object, std::string_view path,
                                const Json& value) {
  const size_t depth = labels_.size();
  Push(type.name);
  // Cuts the stack back to its depth on entry, however many labels the walk has pushed. Its
  // argument is evaluated before the call, so a Fail inside it still logs the full label.
  auto done = [&](bool ok) {
    labels_.resize(depth);
    return ok;
  };
  const ValueCodec* codec = nullptr;
  void* address = nullptr;
  size_t start = 0;
  bool first = true;
  // The comparison includes the end position so that an empty path, or one ending in a dot, yields
  // an empty step, which is refused below instead of being passed over.
  while (start <= path.size()) {
    size_t end = path.find('.', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view step = path.substr(start, end - start);
    std::vector<size_t> indices;
    // "gears[2][0]": the name, then the list positions.
    while (!step.empty() && step.back() == ']') {
      const size_t open = step.rfind('[');
      size_t index = 0;
      if (open == std::string_view::npos ||
          std::from_chars(step.data() + open + 1, step.data() + step.size() - 1, index).ptr !=
              step.data() + step.size() - 1) {
        return done(Fail("bad field path \"" + std::string(path) + "\""));
      }
      // Positions are taken off from the right, so each goes in at the front. For "gears[2][0]"
      // the list is first {0}, then {2, 0}, the order in which the lists are entered.
      indices.insert(indices.begin(), index);
      step = step.substr(0, open);
    }
    if (step.empty()) return done(Fail("bad field path \"" + std::string(path) + "\""));
    Push(step);
    const FieldInfo* f = nullptr;
    // Only the first step starts at an Object and needs the base-class search with its pointer
    // conversion. Later steps start inside a record, whose address the previous step left behind.
    // If the previous value was not a record, f stays null and the step counts as an unknown
    // field.
    if (first) {
      const TypeInfo* level = nullptr;
      f = FindLevelField(type, step, level);
      if (f) address = f->Address(level->self ? level->self(&object) : &object);
    } else if (codec && codec->kind == ValueKind::Record) {
      const TypeInfo& record = codec->record();
      f = record.FindField(step);
      if (f) address = f->Address(address);
    }
    if (!f) return done(Fail("unknown field"));
    codec = &f->Codec();
    for (size_t index : indices) {
      PushIndex(index);
      // The kind is tested first because count and at are meant for lists and arrays. The index
      // must name an existing element: a path never makes a list longer.
      if ((codec->kind != ValueKind::List && codec->kind != ValueKind::Array) ||
          index >= codec->count(address)) {
        return done(Fail("no such list element"));
      }
      address = codec->at(address, index);
      codec = &codec->element();
    }
    first = false;
    start = end + 1;
  }
  if (!codec) return done(Fail("bad field path \"" + std::string(path) + "\""));
  return done(Read(*codec, address, value));
}

// The label stays on the stack just for this one read, so a failure anywhere inside the value is
// reported below it.
bool ValueReader::ReadLabelled(std::string_view label, const ValueCodec& codec, void* value,
                               const Json& json) {
  Push(label);
  const bool ok = Read(codec, value, json);
  Pop();
  return ok;
}

bool ValueReader::ReadMember(std::string_view name, const ValueCodec& codec, void* value, const Json& json) {
  return ReadLabelled(name, codec, value, json);
}

// --- values ----------------------------------------------------------------------------------------

bool ValueReader::Read(const ValueCodec& codec, void* value, const Json& json) {
  // Each case casts `value` to the type its kind stands for, so the codec and the address must
  // belong together. The caller has already pushed the label that a failure should be logged
  // under.
  switch (codec.kind) {
    case ValueKind::Bool:
      if (!json.is_boolean()) return Fail(Expected("true or false", json));
      *static_cast<bool*>(value) = json.get<bool>();
      return true;
    case ValueKind::Integer:
      return ReadInteger(codec, value, json);
    case ValueKind::Float: {
      double d;
      if (!ReadNumber(json, d)) return false;
      // A finite double beyond the float range has no float to become, so 1e39 is refused. A
      // number that is infinite or NaN already passes this test and is stored as such.
      if (std::isfinite(d) && std::abs(d) > std::numeric_limits<float>::max()) {
        return Fail("the number " + JsonExcerpt(json) + " is too large for a float");
      }
      *static_cast<float*>(value) = static_cast<float>(d);
      return true;
    }
    case ValueKind::Double:
      return ReadNumber(json, *static_cast<double*>(value));
    case ValueKind::String:
      if (!json.is_string()) return Fail(Expected("a string", json));
      *static_cast<std::string*>(value) = json.get<std::string>();
      return true;
    case ValueKind::Enum:
      return ReadEnum(codec, value, json);
    // The vector cases read into a local first, since ReadFloats may have filled some components
    // before it meets a bad one. Passing &v.x relies on the components lying one after another in
    // memory.
    case ValueKind::Vector2: {
      Vector2 v;
      if (!ReadFloats(json, &v.x, 2, kXyzw, 2)) return Fail(Expected("a 2-vector [x, y]", json));
      *static_cast<Vector2*>(value) = v;
      return true;
    }
    case ValueKind::Vector3: {
      Vector3 v;
      if (!ReadFloats(json, &v.x, 3, kXyzw, 3)) return Fail(Expected("a 3-vector [x, y, z]", json));
      *static_cast<Vector3*>(value) = v;
      return true;
    }
    case ValueKind::Vector4: {
      Vector4 v;
      if (!ReadFloats(json, &v.x, 4, kXyzw, 4)) return Fail(Expected("a 4-vector [x, y, z, w]", json));
      *static_cast<Vector4*>(value) = v;
      return true;
    }
    case ValueKind::Quaternion:
      return ReadQuaternion(value, json);
    case ValueKind::Color:
      return ReadColor(value, json);
    case ValueKind::LayerMask:
      return ReadLayerMask(codec, value, json);
    case ValueKind::LayerIndex:
      return ReadLayerIndex(codec, value, json);
    case ValueKind::Curve:
      return ReadCurve(value, json);
    case ValueKind::List:
    case ValueKind::Array:
      return ReadList(codec, value, json);
    case ValueKind::Record:
      return ReadRecord(codec.record(), value, json);
    case ValueKind::Ref:
      return ReadRef(codec, value, json);
    case ValueKind::Custom:
      // The codec receives this reader, so it can call Read, ReadMember and Fail and have its
      // messages appear under the current label.
      return codec.read ? codec.read(value, json, *this)
                        : Fail("this field's type cannot be read from files");
    case ValueKind::Unsupported:
      break;
  }
  return Fail("this field's type cannot be read from files");
}

bool ValueReader::ReadNumber(const Json& json, double& out) {
  if (!JsonToDouble(json, out)) return Fail(Expected("a number", json));
  return true;
}

// Brings the three JSON number kinds to one int64_t, checks that against the codec's range and
// only then stores it. With a range of 0 to 255, both 7 and 7.0 are stored as 7, while 7.5 and 256
// are refused.
bool ValueReader::ReadInteger(const ValueCodec& codec, void* value, const Json& json) {
  int64_t n = 0;
  // Must come before the integer test, which is also true for unsigned numbers. Read as signed, a
  // value above the int64_t maximum would turn negative.
  if (json.is_number_unsigned()) {
    const uint64_t u = json.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return Fail("the number " + JsonExcerpt(json) + " is out of range");
    }
    n = static_cast<int64_t>(u);
  } else if (json.is_number_integer()) {
    n = json.get<int64_t>();
  } else if (json.is_number_float()) {
    const double d = json.get<double>();
    // NaN fails the first comparison, as it equals nothing; infinity passes that one and is caught
    // by the second. The limit lies a little below 2^63 (about 9.22e18), so the cast that follows
    // stays within int64_t.
    if (d != std::floor(d) || std::abs(d) > 9.0e18)
      return Fail("expected an integer, found " + JsonExcerpt(json));
    n = static_cast<int64_t>(d);
  } else {
    return Fail(Expected("an integer", json));
  }
  if (n < codec.minInt || n > codec.maxInt) {
    return Fail("the number " + std::to_string(n) + " is out of range [" + std::to_string(codec.minInt) +
                ", " + std::to_string(codec.maxInt) + "]");
  }
  codec.setInt(value, n);
  return true;
}

// Names must match exactly, including case. A name that is not known is answered with the list of
// those that are.
bool ValueReader::ReadEnum(const ValueCodec& codec, void* value, const Json& json) {
  if (json.is_string()) {
    const auto& name = json.get_ref<const std::string&>();
    for (size_t i = 0; i < codec.nameCount; ++i) {
      if (name == codec.names[i].name) {
        codec.setInt(value, codec.names[i].value);
        return true;
      }
    }
    std::string known;
    for (size_t i = 0; i < codec.nameCount; ++i) known += (i ? ", " : "") + std::string(codec.names[i].name);
    return Fail("unknown value \"" + name + "\"" + (known.empty() ? "" : " (one of: " + known + ")"));
  }
  // A number need not belong to one of the names; only the codec's integer range limits it.
  // ValueWriter depends on this, as it writes a value without a name as its number.
  if (json.is_number()) return ReadInteger(codec, value, json);
  return Fail(Expected("a name or a number", json));
}

// Takes a list or an object with the given keys; the first `required` entries must be there, and
// up to `count` may be. Optional entries that are missing leave their float alone, so the caller's
// defaults stand. It logs nothing, because the caller knows what was expected, and on false it may
// already have written part of `out`.
bool ValueReader::ReadFloats(const Json& json, float* out, size_t count, const char* const* keys,
                             size_t required) {
  double d;
  if (json.is_array()) {
    if (json.size() < required || json.size() > count) return false;
    for (size_t i = 0; i < json.size(); ++i) {
      if (!JsonToDouble(json[i], d)) return false;
      out[i] = static_cast<float>(d);
    }
    return true;
  }
  if (json.is_object()) {
    size_t found = 0;
    for (size_t i = 0; i < count; ++i) {
      auto it = json.find(keys[i]);
      if (it == json.end()) {
        if (i < required) return false;
        continue;
      }
      if (!JsonToDouble(*it, d)) return false;
      out[i] = static_cast<float>(d);
      ++found;
    }
    // Each key that was looked up and found counts once, so a larger object holds some other key.
    // {"r", "g", "b", "x"} finds 3 of 4 and is refused.
    return found == json.size();  // no stray keys
  }
  return false;
}

// Three numbers in a list are Euler degrees, while an object holds the quaternion itself. A list
// of four is refused, not taken for a quaternion.
bool ValueReader::ReadQuaternion(void* value, const Json& json) {
  if (json.is_array() && json.size() == 3) {
    Vector3 e;
    if (ReadFloats(json, &e.x, 3, kXyzw, 3)) {
      *static_cast<Quaternion*>(value) = Quaternion::Euler(e);
      return true;
    }
  } else if (json.is_object()) {
    Quaternion q;
    if (ReadFloats(json, &q.x, 4, kXyzw, 4)) {
      const float length = std::sqrt(Quaternion::Dot(q, q));
      // The negated comparison also catches a NaN length, which `length <= 1e-6f` would let
      // through. Below, the division makes the quaternion unit length: {0, 0, 0, 2} has length 2
      // and becomes {0, 0, 0, 1}.
      if (!(length > 1e-6f) || !std::isfinite(length)) return Fail("the rotation {x, y, z, w} has no length");
      *static_cast<Quaternion*>(value) = {q.x / length, q.y / length, q.z / length, q.w / length};
      return true;
    }
  }
  return Fail(Expected("a rotation: Euler degrees [x, y, z] or {\"x\", \"y\", \"z\", \"w\"}", json));
}

// Text takes two hex digits per channel: "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0.
// Nine characters carry an alpha pair as well. Lists and objects hold the channels as plain
// numbers, and there alpha may be left out.
bool ValueReader::ReadColor(void* value, const Json& json) {
  Color c;
  if (json.is_string()) {
    const auto& s = json.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1, so a text without an alpha pair gives an opaque colour.
      float channels[4] = {0, 0, 0, 1};
      bool ok = true;
      for (size_t i = 1; i + 1 < s.size() && ok; i += 2) {
        int hi = 0, lo = 0;
        ok = HexDigit(s[i], hi) && HexDigit(s[i + 1], lo);
        channels[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        *static_cast<Color*>(value) = {channels[0], channels[1], channels[2], channels[3]};
        return true;
      }
    }
  } else if (ReadFloats(json, &c.r, 4, kRgba, 3)) {
    *static_cast<Color*>(value) = c;
    return true;
  }
  return Fail(
      Expected("a colour: [r, g, b], [r, g, b, a], {\"r\", \"g\", \"b\", \"a\"} or \"#rrggbb\"", json));
}

// A number is taken as the bits themselves, a list as layers to combine: [0, 3] gives 1 | 8 = 9,
// and an empty list gives 0. The field is set only after the whole list has been read, so one bad
// entry leaves the old mask in place.
bool ValueReader::ReadLayerMask(const ValueCodec& codec, void* value, const Json& json) {
  if (json.is_number()) return ReadInteger(codec, value, json);
  if (!json.is_array()) return Fail(Expected("a layer mask: a number (bits) or a list of layer names", json));
  uint32_t bits = 0;
  for (size_t i = 0; i < json.size(); ++i) {
    const Json& item = json[i];
    int layer = -1;
    if (item.is_string()) {
      layer = LayerTable::Global().NameToLayer(item.get_ref<const std::string&>());
      if (layer < 0) {
        PushIndex(i);
        Fail("no layer is named \"" + item.get<std::string>() + "\"");
        Pop();
        return false;
      }
    } else if (item.is_number_integer() || item.is_number_unsigned()) {
      // Unsigned values are capped at 32 before the cast, so a huge one cannot turn into a valid
      // or negative number. 32 itself is already outside the range, so the cap still ends in the
      // error below.
      const int64_t n = item.is_number_unsigned()
                            ? static_cast<int64_t>(std::min<uint64_t>(item.get<uint64_t>(), 32))
                            : item.get<int64_t>();
      layer = n >= 0 && n <= 31 ? static_cast<int>(n) : -1;
      if (layer < 0) {
        PushIndex(i);
        Fail("layer " + JsonExcerpt(item) + " is out of range [0, 31]");
        Pop();
        return false;
      }
    } else {
      PushIndex(i);
      Fail(Expected("a layer name or number", item));
      Pop();
      return false;
    }
    bits |= 1u << layer;
  }
  codec.setInt(value, bits);
  return true;
}

// A name is looked up in the layer table; a number is checked only against the codec's own range,
// not against the layers that have names.
bool ValueReader::ReadLayerIndex(const ValueCodec& codec, void* value, const Json& json) {
  if (json.is_string()) {
    const int layer = LayerTable::Global().NameToLayer(json.get_ref<const std::string&>());
    if (layer < 0) return Fail("no layer is named \"" + json.get<std::string>() + "\"");
    codec.setInt(value, layer);
    return true;
  }
  if (json.is_number()) return ReadInteger(codec, value, json);
  return Fail(Expected("a layer: 0..31 or a layer name", json));
}

// Reads a curve in one of two forms: the path of a curve asset, whose keys are copied, or the keys
// themselves. It also keeps the record of where the curve came from up to date, which ValueWriter
// uses to write a path again instead of the keys.
bool ValueReader::ReadCurve(void* value, const Json& json) {
  auto& curve = *static_cast<AnimationCurve*>(value);
  // Curve sources are keyed by the field path below the owner's type name.
  const std::string field = LabelText(1);
  if (json.is_string()) {
    const auto& path = json.get_ref<const std::string&>();
    const LoadResult<Asset*> loaded = LoadAsset(store_, path, typeid(CurveAsset));
    auto* asset = loaded ? dynamic_cast<CurveAsset*>(loaded.Value()) : nullptr;
    if (!asset) {
      return Fail("curve asset \"" + path +
                  "\" not loaded: " + (loaded.Error().empty() ? "it is not a CurveAsset" : loaded.Error()));
    }
    curve = asset->curve;
    // Recorded only once the copy has been made, and only if an owner was set.
    // ValueWriter::WriteCurve looks it up by the same field text.
    if (!owner_.IsNone()) ContentOrigins::SetCurveSource(owner_, field, path);
    return true;
  }
  if (!json.is_array()) return Fail(Expected("a curve: a list of keys or the path of a curve asset", json));
  AnimationCurve read;
  bool ok = true;
  static const char* const kKeyNames[] = {"time",       "value",    "inTangent",
                                          "outTangent", "inWeight", "outWeight"};
  for (size_t i = 0; i < json.size(); ++i) {
    const Json& k = json[i];
    PushIndex(i);
    // The slots follow the order of kKeyNames, which is also the order of the arguments to
    // Keyframe below. Tangents that are not given stay 0, and weights stay at the default that the
    // writer leaves out.
    float v[6] = {0, 0, 0, 0, Keyframe::kDefaultWeight, Keyframe::kDefaultWeight};
    WeightedMode mode = WeightedMode::None;
    bool keyOk = true;
    double d;
    if (k.is_array()) {
      // [time, value] or [time, value, inTangent, outTangent]
      keyOk = (k.size() == 2 || k.size() == 4);
      for (size_t n = 0; keyOk && n < k.size(); ++n) {
        keyOk = JsonToDouble(k[n], d);
        v[n] = static_cast<float>(d);
      }
      if (!keyOk) Fail(Expected("a key: {time, value, ...}, [time, value] or [time, value, in, out]", k));
    } else if (k.is_object()) {
      if (!k.contains("time") || !k.contains("value")) {
        keyOk = Fail("a key needs a time and a value");
      }
      for (auto it = k.begin(); keyOk && it != k.end(); ++it) {
        // n ends as the slot of the matching name, or as 6 if the key is none of the number
        // fields. Only then is it tried as weightedMode.
        size_t n = 0;
        while (n < 6 && it.key() != kKeyNames[n]) ++n;
        if (n < 6) {
          if (!JsonToDouble(it.value(), d)) {
            Push(kKeyNames[n]);
            keyOk = Fail(Expected("a number", it.value()));
            Pop();
          }
          v[n] = static_cast<float>(d);
        } else if (it.key() == "weightedMode") {
          static const char* const kModes[] = {"None", "In", "Out", "Both"};
          const Json& m = it.value();
          int found = -1;
          // The position in kModes is cast to WeightedMode further down, so the names must stay in
          // the order of that enum. A whole number from 0 to 3 is accepted in place of a name.
          for (int q = 0; q < 4; ++q)
            if (m.is_string() && m.get_ref<const std::string&>() == kModes[q]) found = q;
          if (m.is_number_integer() && m.get<int64_t>() >= 0 && m.get<int64_t>() <= 3) {
            found = static_cast<int>(m.get<int64_t>());
          }
          if (found < 0) {
            Push("weightedMode");
            keyOk = Fail("expected None, In, Out or Both, found " + JsonExcerpt(m));
            Pop();
          } else {
            mode = static_cast<WeightedMode>(found);
          }
        } else {
          Push(it.key());
          keyOk = Fail("unknown key field");
          Pop();
        }
      }
    } else {
      keyOk = Fail(Expected("a key: {time, value, ...}", k));
    }
    // keyOk is tested first so that a key which failed above is not added. A negative result from
    // AddKey means that the curve refused the key, and the message tells a time that is not finite
    // from one that is taken.
    if (keyOk && read.AddKey(Keyframe(v[0], v[1], v[2], v[3], v[4], v[5], mode)) < 0) {
      keyOk = Fail(std::isfinite(v[0]) ? "another key already sits at time " + JsonExcerpt(k)
                                       : "the time is not finite");
    }
    ok = ok && keyOk;
    Pop();
  }
  // The keys that were accepted replace the old curve, even if others were refused and the result
  // is false.
  curve = std::move(read);
  // The field now has keys of its own, so a link to an asset left from an earlier read no longer
  // applies.
  if (!owner_.IsNone() && ContentOrigins::HasCurveSources(owner_))
    ContentOrigins::ClearCurveSource(owner_, field);
  return ok;
}

// A fixed array must have exactly as many items as it has slots, while a list is resized to fit.
// Bad elements are logged one by one and do not stop the others.
bool ValueReader::ReadList(const ValueCodec& codec, void* value, const Json& json) {
  if (!json.is_array()) return Fail(Expected("a list", json));
  if (codec.kind == ValueKind::Array && json.size() != codec.fixedCount) {
    return Fail("expected a list of " + std::to_string(codec.fixedCount) + ", found " +
                std::to_string(json.size()) + " items");
  }
  // Must come before the loop: at() needs the elements to exist, and a later resize could move
  // them.
  if (codec.resize) codec.resize(value, json.size());
  const ValueCodec& element = codec.element();
  bool ok = true;
  for (size_t i = 0; i < json.size(); ++i) {
    PushIndex(i);
    // Read stands on the left of && so that it still runs after an earlier element has failed;
    // swapped round, the first failure would skip the rest.
    ok = Read(element, codec.at(value, i), json[i]) && ok;
    Pop();
  }
  return ok;
}

// Works like ReadFields for a plain struct: the fields are addressed from the record itself,
// without the conversion that an Object needs. Fields that are not mentioned keep their values.
bool ValueReader::ReadRecord(const TypeInfo& type, void* record, const Json& json) {
  if (!json.is_object()) return Fail(Expected("an object of fields", json));
  bool ok = true;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const FieldInfo* f = type.FindField(it.key());
    Push(it.key());
    if (!f) {
      ok = Fail("unknown field");
    } else {
      ok = Read(f->Codec(), f->Address(record), it.value()) && ok;
    }
    Pop();
  }
  return ok;
}

// For messages only. Falls back to a general phrase if the codec names no type or the registry
// does not know it.
std::string ValueReader::TargetName(const ValueCodec& codec) const {
  if (codec.target)
    if (const TypeInfo* t = TypeRegistry::Global().Find(*codec.target)) return t->name;
  return "the field's type";
}

// The JSON form decides: null clears the reference, a string is an asset path, and an object with
// "ref" points at something in the same file. The codec's refTarget can rule out either of the
// last two. What is stored is the target's id, not a pointer.
bool ValueReader::ReadRef(const ValueCodec& codec, void* value, const Json& json) {
  if (json.is_null()) {
    codec.setRef(value, {});
    return true;
  }
  if (json.is_string()) {
    const auto& path = json.get_ref<const std::string&>();
    if (codec.refTarget == RefTarget::Scene)
      return Fail("expected a reference {\"ref\": id}, found the path \"" + path + "\"");
    const LoadResult<Asset*> loaded = LoadAsset(store_, path, codec.target ? *codec.target : typeid(Asset));
    if (!loaded) return Fail("asset \"" + path + "\" not loaded: " + loaded.Error());
    Asset* asset = loaded.Value();
    // The load was asked for by type, but the codec has the last word on what the field may hold.
    if (!codec.accepts(asset)) return Fail("asset \"" + path + "\" is not a " + TargetName(codec));
    codec.setRef(value, asset->Id());
    return true;
  }
  if (!json.is_object() || !json.contains("ref")) return Fail(Expected(codec.description, json));
  if (codec.refTarget == RefTarget::Asset)
    return Fail("expected an asset path, found a reference to an object");
  if (!ids_) return Fail("a reference to an object is only possible in scene and template files");
  // ResolveLocal has already logged the reason when it returns null, so a second Fail here would
  // count the same problem twice.
  Object* target = ResolveLocal(json);
  if (!target) return false;
  if (!codec.accepts(target)) {
    // An object stands for its first component that fits.
    Object* fit = nullptr;
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
      for (size_t i = 0; i < o->ComponentCount() && !fit; ++i)
        if (codec.accepts(o->ComponentAt(i))) fit = o->ComponentAt(i);
    }
    if (!fit) return Fail("the reference " + JsonExcerpt(json) + " does not point at a " + TargetName(codec));
    target = fit;
  }
  codec.setRef(value, target->Id());
  return true;
}

// Goes from the id to a target in up to three steps: {"ref": 7, "path": "Arm/Hand", "component":
// "BoxCollider"} finds 7 in the file, then the object at that path below it, then the component on
// that object. With "ref" alone the result is whatever has the id. The caller must make sure that
// ids_ is set and that "ref" exists.
Object* ValueReader::ResolveLocal(const Json& ref) {
  std::string key;
  if (!LocalIds::KeyOf(ref["ref"], key)) {
    Fail("a reference id must be a number or a string, found " + JsonExcerpt(ref["ref"]));
    return nullptr;
  }
  // Refusing other keys means that a misspelt "component" is reported instead of quietly giving
  // the object itself.
  for (auto it = ref.begin(); it != ref.end(); ++it) {
    if (it.key() != "ref" && it.key() != "path" && it.key() != "component" && it.key() != "index") {
      Fail("unknown key \"" + it.key() + "\" in a reference");
      return nullptr;
    }
  }
  Object* target = ids_->Find(key);
  if (!target) {
    Fail("dangling reference: nothing in this file has the id " + JsonExcerpt(ref["ref"]));
    return nullptr;
  }
  const bool hasPath = ref.contains("path");
  const bool hasComponent = ref.contains("component");
  if (!hasPath && !hasComponent) return target;
  SceneObject* object = dynamic_cast<SceneObject*>(target);
  // If the id belongs to a component, the path and component steps start from the object that owns
  // it.
  if (auto* c = dynamic_cast<Component*>(target)) object = &c->Owner();
  if (!object) {
    Fail("the reference " + JsonExcerpt(ref) + " starts from something that is not an object");
    return nullptr;
  }
  if (hasPath) {
    const Json& p = ref["path"];
    SceneObject* found =
        p.is_string() ? ObjectPaths::Find(*object, p.get_ref<const std::string&>()) : nullptr;
    if (!found) {
      Fail("dangling reference: no object at " + JsonExcerpt(p) + " under id " + JsonExcerpt(ref["ref"]));
      return nullptr;
    }
    object = found;
    target = found;
  }
  if (hasComponent) {
    const Json& c = ref["component"];
    const TypeInfo* type =
        c.is_string() ? TypeRegistry::Global().Find(c.get_ref<const std::string&>()) : nullptr;
    // The registry also holds types that are not components, so a name being known is not enough.
    if (!type || type->kind != TypeKind::Component) {
      Fail("unknown component " + JsonExcerpt(c) + " in a reference");
      return nullptr;
    }
    // Picks among several components of the same type; without "index" it is 0. The unsigned test
    // refuses negative numbers, fractions and strings.
    size_t index = 0;
    if (ref.contains("index")) {
      if (!ref["index"].is_number_unsigned()) {
        Fail("a reference index must be a number from 0");
        return nullptr;
      }
      index = ref["index"].get<size_t>();
    }
    Component* found = ObjectPaths::FindComponent(*object, *type, index);
    if (!found) {
      Fail("dangling reference: " + ObjectPaths::FromRoot(*object) + " has no " + c.get<std::string>() +
           (index ? " #" + std::to_string(index) : ""));
      return nullptr;
    }
    target = found;
  }
  return target;
}

}  // namespace engine
