#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool TimeBefore(const Keyframe& key, float time) { return key.time < time; }

// Weights outside 0..1 would let the Bezier fold back in time; with both in 0..1 x(u) is monotonic.
double SideWeight(bool weighted, float weight) {
  if (!weighted || std::isnan(weight)) return Keyframe::kDefaultWeight;
  return std::clamp(static_cast<double>(weight), 0.0, 1.0);
}

// Cubic Bezier in one dimension with end points 0 and 1 and inner control points a, b.
double UnitBezier(double a, double b, double u) {
  const double v = 1.0 - u;
  return 3.0 * v * v * u * a + 3.0 * v * u * u * b + u * u * u;
}

double UnitBezierSlope(double a, double b, double u) {
  const double v = 1.0 - u;
  return 3.0 * (v * v * a + 2.0 * v * u * (b - a) + u * u * (1.0 - b));
}

// Finds u in [0, 1] with UnitBezier(a, b, u) == x for a monotonic curve. Newton converges in a few
// steps; the bracket catches flat spots (slope 0 at a weight of 0 or 1) where Newton would jump away.
double SolveUnitBezier(double a, double b, double x) {
  double lo = 0.0;
  double hi = 1.0;
  double u = x;
  for (int i = 0; i < 64; ++i) {
    const double error = UnitBezier(a, b, u) - x;
    if (std::abs(error) < 1e-10) break;
    if (error < 0.0) {
      lo = u;
    } else {
      hi = u;
    }
    const double slope = UnitBezierSlope(a, b, u);
    const double next = slope > 1e-12 ? u - error / slope : lo - 1.0;
    u = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
    if (hi - lo < 1e-12) break;
  }
  return u;
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
  keys_.reserve(keys.size());
  for (const Keyframe& key : keys) {
    if (InsertSorted(key) < 0) {
      log::Error("AnimationCurve: dropped key at time {} (not finite or duplicate time)", key.time);
    }
  }
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  const float span = timeEnd - timeStart;
  const float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
  AnimationCurve curve;
  curve.AddKey(Keyframe(timeStart, valueStart, slope, slope));
  curve.AddKey(Keyframe(timeEnd, valueEnd, slope, slope));
  return curve;
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  AnimationCurve curve;
  curve.AddKey(timeStart, value);
  curve.AddKey(timeEnd, value);
  return curve;
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  AnimationCurve curve;
  curve.AddKey(timeStart, valueStart);
  curve.AddKey(timeEnd, valueEnd);
  return curve;
}

int AnimationCurve::AddKey(float time, float value) { return InsertSorted(Keyframe(time, value)); }

int AnimationCurve::AddKey(const Keyframe& key) { return InsertSorted(key); }

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= Length() || !std::isfinite(key.time)) return -1;
  const int existing = FindKey(key.time);
  if (existing >= 0 && existing != index) return -1;
  keys_.erase(keys_.begin() + index);
  return InsertSorted(key);
}

bool AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= Length()) return false;
  keys_.erase(keys_.begin() + index);
  return true;
}

int AnimationCurve::InsertSorted(const Keyframe& key) {
  if (!std::isfinite(key.time)) return -1;
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time, TimeBefore);
  if (at != keys_.end() && at->time == key.time) return -1;
  // Separate statement: insert may reallocate, so begin() must be read after it.
  const auto inserted = keys_.insert(at, key);
  return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::FindKey(float time) const {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), time, TimeBefore);
  if (at != keys_.end() && at->time == time) return static_cast<int>(at - keys_.begin());
  return -1;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  if (std::isnan(time) || time <= first.time) return first.value;
  if (time >= last.time) return last.value;

  // First key strictly after time; it exists and is not the first key because of the checks above.
  const auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                      [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe& k0 = *(right - 1);
  const Keyframe& k1 = *right;

  // Stepped keys (and garbage tangents) hold the left value instead of producing inf/NaN.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

  // Doubles so huge key times cannot overflow the interval and the Bezier solve stays precise.
  const double dt = static_cast<double>(k1.time) - k0.time;
  const double s = (time - static_cast<double>(k0.time)) / dt;
  const double v0 = k0.value;
  const double v1 = k1.value;
  const double out0 = k0.outTangent;
  const double in1 = k1.inTangent;

  if (!k0.OutWeighted() && !k1.InWeighted()) {
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    const double h10 = s3 - 2.0 * s2 + s;
    const double h01 = -2.0 * s3 + 3.0 * s2;
    const double h11 = s3 - s2;
    return static_cast<float>(h00 * v0 + h10 * dt * out0 + h01 * v1 + h11 * dt * in1);
  }

  const double wOut = SideWeight(k0.OutWeighted(), k0.outWeight);
  const double wIn = SideWeight(k1.InWeighted(), k1.inWeight);
  // Control points in the interval's unit time; values stay absolute.
  const double u = SolveUnitBezier(wOut, 1.0 - wIn, s);
  const double p1 = v0 + wOut * dt * out0;
  const double p2 = v1 - wIn * dt * in1;
  const double w = 1.0 - u;
  return static_cast<float>(w * w * w * v0 + 3.0 * w * w * u * p1 + 3.0 * w * u * u * p2 + u * u * u * v1);
}

}  // namespace engine
