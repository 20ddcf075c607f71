/*
 * Turns typed field values into JSON in the forms that ValueReader accepts, driven by the same
 * type descriptions and codecs. WriteFields, WriteMember and WriteAt push a step on path_ and call
 * Write, which switches on the codec's kind and calls itself for list elements and records. path_
 * has to spell a field just as the reader does, because the links from curves to their assets are
 * looked up by that text. A reference that cannot be expressed becomes null with a note in the
 * log, so writing goes on.
 */
#include "engine/assets/ValueWriter.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ContentOrigins.h"
#include "engine/assets/CurveAsset.h"
#include "engine/assets/LayerTable.h"
#include "engine/assets/ValueReader.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Compares exactly, without tolerance, so the smallest edit to a key counts as a difference. The
// length check comes first and keeps b[i] within range.
bool SameKeys(const AnimationCurve& a, const AnimationCurve& b) {
  if (a.Length() != b.Length()) return false;
  for (int i = 0; i < a.Length(); ++i) {
    const Keyframe& x = a[i];
    const Keyframe& y = b[i];
    if (x.time != y.time || x.value != y.value || x.inTangent != y.inTangent ||
        x.outTangent != y.outTangent || x.inWeight != y.inWeight || x.outWeight != y.outWeight ||
        x.weightedMode != y.weightedMode) {
      return false;
    }
  }
  return true;
}

// Rounds to thousandths of a degree, and does so before wrapping because rounding can itself reach
// a full turn: 359.9996 becomes 360 and then 0. At most one turn is taken off.
double RoundDegrees(float degrees) {
  double d = std::round(static_cast<double>(degrees) * 1000.0) / 1000.0;
  if (d >= 360.0) d -= 360.0;
  if (d <= -360.0) d += 360.0;
  return d == 0.0 ? 0.0 : d;  // no "-0"
}

}  // namespace

// Gives the three-number form that ReadQuaternion takes as Euler degrees. Each pass rebuilds the
// rotation from the rounded angles and reads them off again, stopping when they no longer change;
// after four passes the latest angles are used as they are.
Json ValueWriter::EulerToJson(const Quaternion& rotation) {
  Vector3 e = rotation.EulerAngles();
  double r[3] = {RoundDegrees(e.x), RoundDegrees(e.y), RoundDegrees(e.z)};
  // Settle on angles that read back to themselves, so saving a loaded file gives the same text;
  // near straight up or down the split between yaw and roll may move once or twice.
  for (int pass = 0; pass < 4; ++pass) {
    e = Quaternion::Euler(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]))
            .EulerAngles();
    const double again[3] = {RoundDegrees(e.x), RoundDegrees(e.y), RoundDegrees(e.z)};
    if (again[0] == r[0] && again[1] == r[1] && again[2] == r[2]) break;
    std::copy(again, again + 3, r);
  }
  return Json::array({r[0], r[1], r[2]});
}

Json ValueWriter::Vector3ToJson(const Vector3& v) {
  return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)});
}

// For values that are written differently from what a user may expect; quiet_ silences it.
void ValueWriter::Note(std::string_view what) {
  if (!quiet_) log::Info("Content writer: {}", what);
}

// Must give the same text as ValueReader::LabelText(1), for example "gears[2].curve", or
// WriteCurve will not find the source that the reader recorded. The owner's type name is not part
// of path_, which is why the reader skips its first label.
std::string ValueWriter::FieldPath() const {
  std::string text;
  for (const Step& s : path_) {
    if (s.isIndex) {
      text += '[' + std::to_string(s.index) + ']';
    } else {
      if (!text.empty()) text += '.';
      text += s.name;
    }
  }
  return text;
}

// Collects the type and its bases, then writes them from the root down. If a derived type repeats
// a field name, its value is assigned last and wins, which agrees with the reader finding the
// derived field first.
Json ValueWriter::WriteFields(const TypeInfo& type, const Object& object) {
  std::vector<const TypeInfo*> levels;
  for (const TypeInfo* t = &type; t; t = t->base) levels.push_back(t);
  Json out = Json::object();
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    const TypeInfo* t = *it;
    // self takes a non-const pointer, but here it only serves to find the part of the object that
    // declares the fields.
    const void* base = t->self ? t->self(const_cast<Object*>(&object)) : &object;
    for (const auto& f : t->fields) {
      const ValueCodec& codec = f->Codec();
      // The reader reports an error for such a field, so it is left out of the output altogether.
      if (codec.kind == ValueKind::Unsupported) continue;
      path_.push_back({f->Name(), 0, false});
      out[f->Name()] = Write(codec, f->Address(base));
      path_.pop_back();
    }
  }
  return out;
}

Json ValueWriter::WriteMember(std::string_view name, const ValueCodec& codec, const void* value) {
  path_.push_back({name, 0, false});
  Json out = Write(codec, value);
  path_.pop_back();
  return out;
}

// For a value that sits deeper than one step, such as "suspension.spring". Steps pushed while
// writing it are added behind that text.
Json ValueWriter::WriteAt(std::string_view fieldPath, const ValueCodec& codec, const void* value) {
  // The whole path as one step: FieldPath() then reads the same text back.
  path_.push_back({fieldPath, 0, false});
  Json out = Write(codec, value);
  path_.pop_back();
  return out;
}

Json ValueWriter::Write(const ValueCodec& codec, const void* value) {
  switch (codec.kind) {
    case ValueKind::Bool:
      return *static_cast<const bool*>(value);
    case ValueKind::Integer:
      return codec.getInt(value);
    case ValueKind::Float:
      return FloatToJson(*static_cast<const float*>(value));
    case ValueKind::Double:
      return DoubleToJson(*static_cast<const double*>(value));
    case ValueKind::String:
      return *static_cast<const std::string*>(value);
    case ValueKind::Enum: {
      const int64_t n = codec.getInt(value);
      // A value without a name falls through to its number, which ReadEnum also accepts.
      for (size_t i = 0; i < codec.nameCount; ++i)
        if (codec.names[i].value == n) return codec.names[i].name;
      return n;
    }
    case ValueKind::Vector2: {
      const auto& v = *static_cast<const Vector2*>(value);
      return Json::array({FloatToJson(v.x), FloatToJson(v.y)});
    }
    case ValueKind::Vector3:
      return Vector3ToJson(*static_cast<const Vector3*>(value));
    case ValueKind::Vector4: {
      const auto& v = *static_cast<const Vector4*>(value);
      return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z), FloatToJson(v.w)});
    }
    case ValueKind::Quaternion:
      return EulerToJson(*static_cast<const Quaternion*>(value));
    case ValueKind::Color: {
      const auto& c = *static_cast<const Color*>(value);
      return Json::array({FloatToJson(c.r), FloatToJson(c.g), FloatToJson(c.b), FloatToJson(c.a)});
    }
    case ValueKind::LayerMask: {
      const auto bits = static_cast<uint32_t>(codec.getInt(value));
      // No layers and all layers stay numbers. Other masks become a list of names, so bits 9 (1 +
      // 8) gives the names of layers 0 and 3, as long as both have one.
      if (bits == 0 || bits == 0xFFFFFFFFu) return bits;
      Json names = Json::array();
      for (int layer = 0; layer < 32; ++layer) {
        if (!(bits >> layer & 1u)) continue;
        const std::string& name = LayerTable::Global().LayerToName(layer);
        if (name.empty()) return bits;  // an unnamed layer: the number says it all
        names.push_back(name);
      }
      return names;
    }
    case ValueKind::LayerIndex: {
      const int64_t layer = codec.getInt(value);
      const std::string& name = LayerTable::Global().LayerToName(static_cast<int>(layer));
      // Without a name the number is written; ReadLayerIndex takes either form.
      if (name.empty()) return layer;
      return name;
    }
    case ValueKind::Curve:
      return WriteCurve(*static_cast<const AnimationCurve*>(value));
    case ValueKind::List:
    case ValueKind::Array: {
      Json list = Json::array();
      const ValueCodec& element = codec.element();
      const size_t n = codec.count(value);
      for (size_t i = 0; i < n; ++i) {
        path_.push_back({{}, i, true});
        // at() wants a non-const pointer, though the element is only read here.
        list.push_back(Write(element, codec.at(const_cast<void*>(value), i)));
        path_.pop_back();
      }
      return list;
    }
    case ValueKind::Record: {
      const TypeInfo& type = codec.record();
      Json out = Json::object();
      for (const auto& f : type.fields) {
        if (f->Codec().kind == ValueKind::Unsupported) continue;
        path_.push_back({f->Name(), 0, false});
        out[f->Name()] = Write(f->Codec(), f->Address(value));
        path_.pop_back();
      }
      return out;
    }
    case ValueKind::Ref:
      return WriteRef(codec, value);
    case ValueKind::Custom: {
      Json out;
      // A codec without a write function leaves `out` as null.
      if (codec.write) codec.write(value, out, *this);
      return out;
    }
    case ValueKind::Unsupported:
      break;
  }
  return nullptr;
}

// Writes the asset's path if the curve was copied from an asset and still equals it, otherwise the
// keys. An asset that no longer loads also leads to the keys, so the curve itself is not lost.
Json ValueWriter::WriteCurve(const AnimationCurve& curve) {
  if (!owner_.IsNone() && ContentOrigins::HasCurveSources(owner_)) {
    if (const std::string* source = ContentOrigins::CurveSource(owner_, FieldPath())) {
      // Still the asset's keys: keep the link to the asset.
      const LoadResult<Asset*> loaded = ValueReader::LoadAsset(store_, *source, typeid(CurveAsset));
      auto* asset = loaded ? dynamic_cast<CurveAsset*>(loaded.Value()) : nullptr;
      if (asset && SameKeys(asset->curve, curve)) return *source;
    }
  }
  static const char* const kModes[] = {"None", "In", "Out", "Both"};
  Json keys = Json::array();
  for (const Keyframe& k : curve.Keys()) {
    Json key = Json::object();
    key["time"] = FloatToJson(k.time);
    key["value"] = FloatToJson(k.value);
    key["inTangent"] = FloatToJson(k.inTangent);
    key["outTangent"] = FloatToJson(k.outTangent);
    // The two weights are written together as soon as either differs from the default. Leaving
    // them out loses nothing, as ReadCurve starts each key with the default weights and with mode
    // None.
    if (k.inWeight != Keyframe::kDefaultWeight || k.outWeight != Keyframe::kDefaultWeight) {
      key["inWeight"] = FloatToJson(k.inWeight);
      key["outWeight"] = FloatToJson(k.outWeight);
    }
    // The enum value is the index here, so kModes must keep the enum's order and match the names
    // that ReadCurve knows.
    if (k.weightedMode != WeightedMode::None) key["weightedMode"] = kModes[static_cast<int>(k.weightedMode)];
    keys.push_back(std::move(key));
  }
  return keys;
}

// An id that resolves to nothing gives null, which ReadRef takes as an empty reference. Assets are
// written as their path. Other objects need the encoder in objects_, and without one they become
// null too.
Json ValueWriter::WriteRef(const ValueCodec& codec, const void* value) {
  Object* target = Object::Resolve(codec.getRef(value));
  if (!target) return nullptr;
  if (auto* asset = dynamic_cast<Asset*>(target)) {
    if (asset->Path().empty()) {
      Note("the asset \"" + asset->Name() + "\" was made in code and has no path; written as null");
      return nullptr;
    }
    return asset->Path();
  }
  if (!objects_) {
    Note("a reference to the object \"" + target->Name() + "\" cannot be written here; written as null");
    return nullptr;
  }
  return objects_->Encode(*target);
}

}  // namespace engine
