#pragma once
#include "ai/AIPath.h"
#include "ai/BaseAIControl.h"
#include "ai/RoutePoint.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A driver that follows an AIPath: it keeps its place along the path (ProgressDistance, which only
// grows) and the speed limit there. The race and drift drivers derive from it.
class PositioningAIControl : public BaseAIControl {
 public:
  engine::Ref<Zavrin::AIPath> AIPath;  // AIPath::FirstPath() when left empty
  float SpeedLimit = 0;                // m/s at the driver's place on the path

  // A stuck car farther than this from its place on the path is reset onto the path; so is one
  // that has not moved on this far along the path for kNoProgressTime.
  static constexpr float kOffPathDistance = 8;  // metres: past the road's edge and kerb
  // Farther than this from its place on the path for longer than that, the car is put back there.
  static constexpr float kLostDistance = 30;    // metres, seen from above
  static constexpr float kLostTime = 10;        // seconds
  static constexpr float kNoProgressTime = 15;  // seconds: longer than reverse, wait and reset

  float ProgressDistance() const { return progressDistance_; }
  const RoutePoint& ProgressPoint() const { return progressPoint_; }
  // An open path's end is reached; never on a looped path.
  bool Finished() const;

  void OnStart() override;
  void PerPhysicsStep() override;
  // Off the road, back on the path at the driver's place, facing along it: reset where it stood, a
  // car thrown over a barrier would drive into it from the far side for ever.
  void ResetStuckCar() override;

  static void Describe(engine::TypeBuilder<PositioningAIControl>& t) {
    t.Field("AIPath", &PositioningAIControl::AIPath);
  }

 protected:
  // The path-following start; false when the driver had to give up.
  bool StartPositioning();
  // The open path's end: parked with the hand brake. True when the driver is there.
  bool StopAtTheEnd();
  // The aim point and the turn-prediction point ahead of the driver's place, farther at speed.
  void LookAhead(Zavrin::AIPath& path, float speed, RoutePoint& target, RoutePoint& turn) const;

 private:
  float progressDistance_ = 0;
  RoutePoint progressPoint_;
  void ResetCar(bool ontoPath);

  float lostTime_ = 0;      // seconds far from the path
  float stillTime_ = 0;     // seconds since progress last grew by kOffPathDistance
  float markProgress_ = 0;  // progress then
};

}  // namespace Zavrin
