/*
 * Keeps a trail's points in a ring buffer ordered by age. Each LateFrame expires old points from
 * the head and may lay one at the tail, while enabling empties the ring, sizes it and lists the
 * trail in RenderWorld.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& t) {
  t.Field("lifetime", &TrailRenderer::lifetime)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("alignment", &TrailRenderer::alignment)
      .Field("normal", &TrailRenderer::normal)
      .Field("additive", &TrailRenderer::additive)
      .Field("maxPoints", &TrailRenderer::maxPoints);
}

void TrailRenderer::Clear() {
  head_ = 0;
  count_ = 0;
  gap_ = true;
}

void TrailRenderer::FitCapacity() {
  const size_t capacity = static_cast<size_t>(maxPoints < 2 ? 2 : maxPoints);
  if (ring_.size() == capacity) return;
  // Capacity changed (or first use): keep the newest points in order.
  std::vector<Point> kept;
  kept.reserve(capacity);
  // One place is left free for the point about to be pushed. With 6 points and a new capacity of
  // 4, from is 3: points 3, 4 and 5 survive and count_ becomes 3.
  const int from = count_ > static_cast<int>(capacity) - 1 ? count_ - (static_cast<int>(capacity) - 1) : 0;
  for (int i = from; i < count_; ++i) kept.push_back(PointAt(i));
  kept.resize(capacity);
  ring_ = std::move(kept);
  count_ -= from;
  head_ = 0;
}

void TrailRenderer::Push(const Point& p) {
  FitCapacity();
  // When full, the oldest point gives up its place.
  if (count_ == static_cast<int>(ring_.size())) {
    head_ = (head_ + 1) % static_cast<int>(ring_.size());
    --count_;
  }
  ring_[(static_cast<size_t>(head_) + static_cast<size_t>(count_)) % ring_.size()] = p;
  ++count_;
}

void TrailRenderer::Update(double now) {
  // Points lie in time order, so the first live one ends the search. This runs before the emitting
  // test, so a stopped trail still fades.
  while (count_ > 0 && now - PointAt(0).time >= static_cast<double>(lifetime)) {
    head_ = (head_ + 1) % static_cast<int>(ring_.size());
    --count_;
  }
  if (!emitting) {
    gap_ = true;
    return;
  }
  const Vector3 here = Owner().Position();
  if (!gap_ && count_ > 0) {
    const Point& last = PointAt(count_ - 1);
    // Measured from the last laid point, not the last frame, so slow movement adds up until a
    // point is due.
    if ((here - last.position).SqrMagnitude() < minVertexDistance * minVertexDistance) return;
  }
  Push({here, normal.Normalized(), now, gap_ || count_ == 0});
  gap_ = false;
}

void TrailRenderer::OnEnable() {
  Clear();
  FitCapacity();  // here, not on the first point: a skid mark starting mid-race allocates nothing
  RenderWorld::Get().trails.Add(this, listSlot_);
}

void TrailRenderer::OnDisable() { RenderWorld::Get().trails.Remove(listSlot_); }

void TrailRenderer::LateFrame() { Update(Time::GameTime()); }

}  // namespace engine
