#pragma once
// One key of an AnimationCurve: a value at a time plus the slopes and handle weights around it.

namespace engine {

// Which sides of a key use their weight; an unweighted side behaves like weight 1/3 (plain Hermite).
enum class WeightedMode { None, In, Out, Both };

struct Keyframe {
  static constexpr float kDefaultWeight = 1.0f / 3.0f;

  Keyframe() = default;
  Keyframe(float time, float value) : time(time), value(value) {}
  Keyframe(float time, float value, float inTangent, float outTangent)
      : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
  Keyframe(float time, float value, float inTangent, float outTangent, float inWeight, float outWeight,
           WeightedMode weightedMode)
      : time(time),
        value(value),
        inTangent(inTangent),
        outTangent(outTangent),
        inWeight(inWeight),
        outWeight(outWeight),
        weightedMode(weightedMode) {}

  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;            // slope (value per second) arriving at the key; infinity makes a step
  float outTangent = 0.0f;           // slope leaving the key; infinity holds this value until the next key
  float inWeight = kDefaultWeight;   // handle length as a fraction of the previous interval
  float outWeight = kDefaultWeight;  // handle length as a fraction of the next interval
  WeightedMode weightedMode = WeightedMode::None;

  bool InWeighted() const { return weightedMode == WeightedMode::In || weightedMode == WeightedMode::Both; }
  bool OutWeighted() const { return weightedMode == WeightedMode::Out || weightedMode == WeightedMode::Both; }
};

}  // namespace engine
