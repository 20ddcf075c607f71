#pragma once
// A walking capsule moved by code, not by forces: Move(delta) sweeps it through the world and slides
// it along what it hits. Surfaces steeper than slopeLimit act as walls (it cannot walk up them and
// slides down them); ledges up to stepOffset are stepped onto. It is also a collider: rays hit it,
// bodies bounce off it, triggers report it. The capsule stays upright.
#include <cstdint>
#include <memory>

#include "engine/physics/Collider.h"

namespace engine {

enum CollisionFlags : uint32_t {
  kCollisionNone = 0,
  kCollisionSides = 1u << 0,
  kCollisionAbove = 1u << 1,
  kCollisionBelow = 1u << 2,
};

class CharacterController : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  float slopeLimit = 45.0f;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;  // gap kept from what it touches
  float minMoveDistance = 0.0f;

  static void Describe(TypeBuilder<CharacterController>& t) {
    t.Field("center", &CharacterController::center);
    t.Field("radius", &CharacterController::radius);
    t.Field("height", &CharacterController::height);
    t.Field("slopeLimit", &CharacterController::slopeLimit);
    t.Field("stepOffset", &CharacterController::stepOffset);
    t.Field("skinWidth", &CharacterController::skinWidth);
    t.Field("minMoveDistance", &CharacterController::minMoveDistance);
  }

  // Moves by `delta` (metres) at once; returns where it touched.
  uint32_t Move(const Vector3& delta);
  // Walks at `speed` (m/s, the vertical part is ignored) for this frame or step, with gravity applied
  // by the controller. Returns whether it stands on ground afterwards.
  bool SimpleMove(const Vector3& speed);

  bool IsGrounded() const { return grounded_; }
  uint32_t Flags() const { return flags_; }
  // What the last move achieved, per second.
  Vector3 Velocity() const { return velocity_; }

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, float& volume) override;
  bool ShapeOutdated() const override { return builtRadius_ != radius || builtHeight_ != height; }
  Vector3 ShapeCenter() const override { return center; }
  bool IsController() const override { return true; }

 private:
  struct Sweep;
  // How one pass of sweep-and-slide treats what it meets.
  struct SlideRules {
    bool walls = false;  // steep surfaces block like vertical walls (walking never climbs them)
    bool land = false;   // stop on the first surface it can stand on
    float feet = 0;      // with `land`: the height of the feet, for ledges within a step of them
  };
  // Sweeps from `pos` along `motion`, sliding along what it hits, and leaves `pos` where it ended;
  // returns whether it landed (only with `rules.land`).
  bool Slide(Vector3& pos, Vector3 motion, const SlideRules& rules, uint32_t& flags);
  bool Cast(const Vector3& from, const Vector3& to, Sweep& hit) const;
  bool Walkable(const Vector3& normal) const;
  bool OnLedge(const Sweep& hit, float feet) const;
  float HalfHeight() const;

  float builtRadius_ = -1;
  float builtHeight_ = -1;
  float verticalSpeed_ = 0;
  bool grounded_ = false;
  uint32_t flags_ = 0;
  Vector3 velocity_;
};

}  // namespace engine
