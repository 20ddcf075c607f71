// Putting the small damage vehicle back: at once and smoothly, with their timing, and a car on its
// roof ending upright.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DamageFixture.h"
#include "engine/core/Time.h"
#include "support/EventWatcher.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class VehicleRestoration : public test::DamageFixture {
 protected:
  // Dents the front, damages the engine, pushes the wheel, and takes mass off as a lost panel would.
  void Crash() {
    Zavrin::DamageData hit = FrontHit(50);
    hit.DamagePoint = car->TransformPoint(hit.DamagePoint);
    hit.DamageForce = car->TransformDirection(hit.DamageForce);
    hit.SurfaceNormal = car->TransformDirection(hit.SurfaceNormal);
    damage->DoSetDamage(hit);
    ctx.Step();
    ASSERT_LT(enginePart->Health, 100);
    ASSERT_NE(wheelObject->LocalPosition(), wheel->InitialPos);
    rb->mass = 900;
  }
  bool BodyIsUndamaged() const {
    const std::vector<Vector3> original = Lattice()->Vertices();
    const auto& shown = DrawnBody()->Vertices();
    return shown.size() == original.size() &&
           std::memcmp(shown.data(), original.data(), original.size() * sizeof(Vector3)) == 0 &&
           std::memcmp(Verts().data(), original.data(), original.size() * sizeof(Vector3)) == 0;
  }
};

TEST_F(VehicleRestoration, ImmediateRestorationDoesEverythingWithinTheCall) {
  Build([](test::DamageFixture& f) { f.damage->MoveCarWhileRestoring = false; });
  Crash();
  test::EventWatcher<> restored(damage->OnRestoreAction);
  rb->SetVelocity({2, 0, 0});
  damage->RestoreCar();
  EXPECT_EQ(restored.Count(), 1u);
  EXPECT_TRUE(BodyIsUndamaged()) << "every vertex back bit for bit";
  EXPECT_EQ(enginePart->Health, 100);
  EXPECT_EQ(enginePart->HealthPercent(), 1);
  EXPECT_EQ(wheel->Health, 100);
  EXPECT_EQ(wheelObject->LocalPosition(), wheel->InitialPos);
  EXPECT_EQ(rb->mass, 1000);
  EXPECT_EQ(rb->Velocity(), (Vector3{2, 0, 0})) << "this mode leaves the velocities alone";
  EXPECT_FALSE(rb->isKinematic);
}

// Smooth mode without the lift: not kinematic, not moved, at rest at once; the morph advances by
// frame time x SmoothRestoreSpeed and the last frame puts the exact undamaged vertices back. Part
// health comes back only at the end; the movable wheel before the morph.
TEST_F(VehicleRestoration, SmoothRestorationMorphsOverFrames) {
  Build([](test::DamageFixture& f) {
    f.damage->SmoothMeshRestore = true;
    f.damage->MoveCarWhileRestoring = false;
  });
  Crash();
  rb->SetVelocity({2, 0, 0});
  rb->SetAngularVelocity({0, 1, 0});
  const Vector3 position = rb->Position();
  const size_t front = 16;  // lattice vertex (-1, 0, 2)
  const float dentedZ = Verts()[front].z;
  ASSERT_LT(dentedZ, 2);
  test::EventWatcher<> restored(damage->OnRestoreAction);
  damage->RestoreCar();
  // The task's first step runs within the call, with the frame time of the frame it is called in.
  float t = engine::Time::DeltaTime() * 2;
  EXPECT_NEAR(Verts()[front].z, dentedZ + (2 - dentedZ) * damage->SmoothRestoreCurve.Evaluate(t), 1e-6f);
  EXPECT_EQ(restored.Count(), 1u) << "raised at once, while the morph still runs";
  EXPECT_EQ(rb->Velocity(), Vector3::Zero());
  EXPECT_EQ(rb->AngularVelocity(), Vector3::Zero());
  EXPECT_EQ(rb->mass, 1000);

  for (int frame = 0; frame < 4; ++frame) {
    ctx.Frame(0.1);
    t += 0.1f * 2;
    // Each frame blends from the dented vertices by the curve at t; the curve may overshoot.
    const float c = damage->SmoothRestoreCurve.Evaluate(t);
    EXPECT_NEAR(Verts()[front].z, dentedZ + (2 - dentedZ) * c, 1e-6f) << frame;
    EXPECT_EQ(DrawnBody()->Vertices()[front], Verts()[front]);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_LT(enginePart->Health, 100) << "health returns at the end, frame " << frame;
    EXPECT_EQ(wheelObject->LocalPosition(), wheel->InitialPos) << "the wheel is back before the morph";
  }
  ctx.Frame(0.1);  // t passes 1: the last blend
  EXPECT_LT(enginePart->Health, 100);
  ctx.Frame(0.1);  // the final state
  EXPECT_TRUE(BodyIsUndamaged());
  EXPECT_EQ(enginePart->Health, 100);
  EXPECT_NEAR((rb->Position() - position).Magnitude(), 0, 1e-5f);
}

// With frame time 0.1 s and speed 2 the morph ends after about five frames with the exact undamaged
// vertices and full health.
TEST_F(VehicleRestoration, SmoothMorphTiming) {
  Build([](test::DamageFixture& f) {
    f.damage->SmoothMeshRestore = true;
    f.damage->MoveCarWhileRestoring = false;
  });
  Crash();
  damage->RestoreCar();
  int frames = 0;
  while (enginePart->Health < 100 && frames < 20) {
    ctx.Frame(0.1);
    ++frames;
  }
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 6);
  EXPECT_TRUE(BodyIsUndamaged());
}

// A car on its roof ends upright at its heading, one metre above where restoration began, in both
// modes; the smooth one keeps the body kinematic until it is done.
TEST_F(VehicleRestoration, CarOnItsRoofEndsUpright) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "immediate");
    Reset();
    Build([&](test::DamageFixture& f) {
      f.damage->SmoothMeshRestore = smooth;
      f.car->SetPositionAndRotation({3, 0.4f, -2}, Quaternion::Euler(0, 30, 180));
    });
    Crash();
    const Vector3 start = rb->Position();
    const float yaw = car->Rotation().EulerAngles().y;
    damage->RestoreCar();
    bool kinematicThroughout = true;
    for (int i = 0; i < 30; ++i) {
      ctx.Step();
      kinematicThroughout = kinematicThroughout && rb->isKinematic;
    }
    EXPECT_EQ(kinematicThroughout, smooth);
    ctx.Simulate(1);
    EXPECT_FALSE(rb->isKinematic);
    const Vector3 e = car->Rotation().EulerAngles();
    EXPECT_NEAR(std::fmod(e.x + 180, 360) - 180, 0, 0.05f);
    EXPECT_NEAR(std::fmod(e.z + 180, 360) - 180, 0, 0.05f);
    EXPECT_NEAR(e.y, yaw, 0.05f);
    EXPECT_NEAR((rb->Position() - (start + Vector3::Up())).Magnitude(), 0, 1e-3f);
    EXPECT_TRUE(BodyIsUndamaged());
  }
}

// A new restoration while a smooth one runs starts over from where the first had got to.
TEST_F(VehicleRestoration, RestartingASmoothRestorationFinishesFromThePartlyRestoredState) {
  Build([](test::DamageFixture& f) {
    f.damage->SmoothMeshRestore = true;
    f.damage->MoveCarWhileRestoring = false;
  });
  Crash();
  damage->RestoreCar();
  ctx.Frame(0.1);
  ctx.Frame(0.1);
  EXPECT_FALSE(BodyIsUndamaged());
  damage->RestoreCar();
  for (int i = 0; i < 7; ++i) ctx.Frame(0.1);
  EXPECT_TRUE(BodyIsUndamaged());
  EXPECT_EQ(enginePart->Health, 100);
}

}  // namespace
