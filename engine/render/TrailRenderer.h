#pragma once
// A ribbon left behind a moving object. Points are laid in LateFrame when the object has moved
// `minVertexDistance` from the last one and fade out over `lifetime` seconds of game time. Turning
// `emitting` off leaves a gap: the next point starts a new strip. Clear() (also run on enable)
// forgets every point, so a pooled trail moved elsewhere never draws a streak across the world.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/render/TrailAlignment.h"

namespace engine {

class TrailRenderer : public Component {
 public:
  struct Point {
    Vector3 position;
    Vector3 normal;    // the surface normal in force when it was laid (Normal alignment)
    double time;       // game time it was laid
    bool startsStrip;  // not joined to the point before it
  };

  float lifetime = 1.0f;
  float startWidth = 0.2f;  // at the newest point
  float endWidth = 0.0f;    // at a point about to expire
  Color startColor = Color::White();
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float minVertexDistance = 0.1f;
  bool emitting = true;
  TrailAlignment alignment = TrailAlignment::View;
  Vector3 normal = Vector3::Up();  // world normal for Normal alignment
  bool additive = false;
  int maxPoints = 256;  // the oldest points go first when full

  static void Describe(TypeBuilder<TrailRenderer>& t);

  void Clear();

  int PointCount() const { return count_; }
  // Oldest first.
  const Point& PointAt(int i) const {
    return ring_[(static_cast<size_t>(head_) + static_cast<size_t>(i)) % ring_.size()];
  }
  // Drops expired points and lays a new one if due; the loop calls it from LateFrame.
  void Update(double gameTime);

  // Half-widths and colours along the ribbon: t = 0 at the newest point, 1 at an expiring one.
  float WidthAt(float t) const { return Mathf::LerpUnclamped(startWidth, endWidth, t); }
  Color ColorAt(float t) const { return Color::LerpUnclamped(startColor, endColor, t); }

  void OnEnable() override;
  void OnDisable() override;
  void LateFrame() override;

 private:
  void FitCapacity();
  void Push(const Point& p);

  std::vector<Point> ring_;
  int head_ = 0;  // index of the oldest point
  int count_ = 0;
  bool gap_ = true;  // the next point starts a new strip
  int32_t listSlot_ = -1;
};

}  // namespace engine
