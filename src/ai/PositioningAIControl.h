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

  // Farther than this from its place on the path for longer than that, the car is put back there.
  static constexpr float kLostDistance = 30;  // metres, seen from above
  static constexpr float kLostTime = 10;      // seconds

  float ProgressDistance() const { return progressDistance_; }
  const RoutePoint& ProgressPoint() const { return progressPoint_; }
  // An open path's end is reached; never on a looped path.
  bool Finished() const;

  void OnStart() override;
  void PerPhysicsStep() override;
  // Back on the path at the driver's place, facing along it: reset where it stood, a car thrown over
  // a barrier or nosed into one would drive into the same wall again for ever.
  void ResetStuckCar() override;

  static void Describe(engine::TypeBuilder<PositioningAIControl>& t) {
    t.Field("AIPath", &PositioningAIControl::AIPath);
  }

 protected:
  // The path-following start; false when the driver had to give up.
  bool StartPositioning();
  // The open path's end: parked with the hand brake. True when the driver is there.
  bool StopAtTheEnd();

 private:
  float progressDistance_ = 0;
  RoutePoint progressPoint_;
  float lostTime_ = 0;
};

}  // namespace Zavrin
