// The small components designers put on bodies: downforce by speed, a fixed centre of mass, a body
// shuttling between two points, a body turning about its own axes, a part looking at a target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "support/VehicleFixture.h"
#include "vehicles/AerodynamicForce.h"
#include "vehicles/LookAtTransform.h"
#include "vehicles/MoveRB.h"
#include "vehicles/RotateRB.h"
#include "vehicles/SetCOMRB.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// Checks five small body components by running real physics steps and reading back velocity,
// position, rotation or the error log. Each test builds its objects, sets the component's fields
// after adding it, and only then steps, so the values are in place before the first step reads
// them. Table-driven tests destroy their object at the end of each row, which keeps the next row
// from meeting it at the same spot. Several tests also leave out something a component needs and
// expect a logged error, in most cases with the component gone afterwards.
class BodyComponentsTest : public ::testing::Test {
 protected:
  // A kinematic box at `position`, its components added before it is set up.
  engine::SceneObject* KinematicBox(const std::string& name, const Vector3& position,
                                    engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = ctx.Create(name, parent);
    o->SetPosition(position);
    o->AddComponent<engine::BoxCollider>()->size = {2, 0.2f, 2};
    o->AddComponent<engine::RigidBody>()->isKinematic = true;
    return o;
  }

  test::SceneTestContext ctx;
};

TEST_F(BodyComponentsTest, AerodynamicForcePushesTheVehicleByItsSpeedUpToMaxSpeed) {
  test::AddGameSettings(ctx);
  // The force scales with speed and acts along the spoiler's axes. In the third row 25 m/s gives a
  // quarter of both forces: 0.25 x 400 = 100 N forward and 0.25 x 1000 = 250 N down. The 90 degree
  // turn about up points the spoiler's forward along world +x, so the 100 N shows up in x.
  struct Row {
    float speed;            // m/s along the vehicle's forward axis
    Quaternion spoiler;     // the spoiler's turn on the vehicle
    float forward;          // MaxForvardForce
    Vector3 expectedForce;  // world newtons
  } rows[] = {
      {50, Quaternion::Identity(), 0, {0, -500, 0}},    // half of MaxSpeed: half the downforce
      {150, Quaternion::Identity(), 0, {0, -1000, 0}},  // past MaxSpeed: no more than full force
      {25, Quaternion::AngleAxis(90, Vector3::Up()), 400, {100, -250, 0}},   // the spoiler's own axes
      {25, Quaternion::AngleAxis(180, Vector3::Forward()), 0, {0, 250, 0}},  // mounted upside down: lift
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("speed " + std::to_string(r.speed));
    // High in the air and without gravity or drag, the vehicle has no wheel contact, so the
    // velocity change between steps comes from the spoiler alone.
    auto v = test::CreateWheeledVehicle(ctx, {0, 50, 0});
    v.body->useGravity = false;
    v.body->drag = 0;
    ctx.runtime.BeginConstruction();
    engine::SceneObject* spoiler = ctx.Create("spoiler", v.root);
    spoiler->SetLocalPosition({0, 0.8f, -2});
    spoiler->SetLocalRotation(r.spoiler);
    auto* aero = spoiler->AddComponent<Zavrin::AerodynamicForce>();
    aero->MaxForvardForce = r.forward;
    ctx.runtime.EndConstruction();
    v.body->SetVelocity({0, 0, r.speed});
    ctx.Step();  // the vehicle learns its speed
    // Sampled after the first step, because the force depends on the speed the vehicle recorded
    // there; measuring from the initial velocity would mix in that warm-up step.
    const Vector3 before = v.body->Velocity();
    ctx.Step();
    // Recovers force from F = m x dv / dt. With 0.02 s steps, 500 N changes the velocity by 10 /
    // mass in one step, and the product gives the 500 back.
    const Vector3 force = (v.body->Velocity() - before) * (v.body->mass / engine::Time::FixedDeltaTime());
    EXPECT_NEAR(force.x, r.expectedForce.x, 1.0f);
    EXPECT_NEAR(force.y, r.expectedForce.y, 1.0f);
    ctx.runtime.DestroyImmediate(v.root);
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(BodyComponentsTest, AerodynamicForceWithoutAVehicleIsRemovedWithAnError) {
  engine::SceneObject* o = KinematicBox("loose spoiler", {0, 1, 0});
  o->AddComponent<Zavrin::AerodynamicForce>();
  // Two steps, so that an error repeated on every step would raise the count above the 1 expected
  // below.
  ctx.Step(2);
  EXPECT_EQ(ctx.log.Count("VehicleController not found"), 1);
  EXPECT_EQ(o->GetComponent<Zavrin::AerodynamicForce>(), nullptr);
}

TEST_F(BodyComponentsTest, SetCOMRBFixesTheCentreOfMassOrIsRemovedWithoutABody) {
  engine::SceneObject* box = KinematicBox("crate", {0, 1, 0});
  // The helper makes kinematic boxes; this one has to be an ordinary dynamic body.
  box->GetComponent<engine::RigidBody>()->isKinematic = false;
  box->AddComponent<Zavrin::SetCOMRB>()->ComPos = {0.3f, -0.4f, 0.5f};
  engine::SceneObject* bare = ctx.Create("bare");
  bare->AddComponent<Zavrin::SetCOMRB>();
  ctx.Step();
  const Vector3 com = box->GetComponent<engine::RigidBody>()->CenterOfMass();
  EXPECT_NEAR(com.x, 0.3f, 1e-6f);
  EXPECT_NEAR(com.y, -0.4f, 1e-6f);
  EXPECT_NEAR(com.z, 0.5f, 1e-6f);
  EXPECT_TRUE(ctx.log.Contains("[bare.SetCOMRB] Without Rigidbody"));
  EXPECT_EQ(bare->GetComponent<Zavrin::SetCOMRB>(), nullptr);
}

TEST_F(BodyComponentsTest, MoveRBShuttlesBetweenItsEndPointsAndTurnsBackRightAfterReachingOne) {
  // The component's own end points are the same in every row; only the expected world points
  // differ. Under the parent, local (0, 1, 2) has its z turned onto world +x and is then moved by
  // 10, which gives (12, 1, 0).
  struct Row {
    const char* name;
    bool parented;  // end points in a parent's frame: at (10, 0, 0), turned 90 degrees
    bool kinematicMove;
    Vector3 worldStart, worldEnd;
  } rows[] = {
      {"world frame, set position", false, false, {0, 1, 0}, {0, 1, 2}},
      {"world frame, kinematic move", false, true, {0, 1, 0}, {0, 1, 2}},
      {"parent's frame", true, true, {10, 1, 0}, {12, 1, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    engine::SceneObject* parent = nullptr;
    if (r.parented) {
      parent = ctx.Create("parent");
      parent->SetPosition({10, 0, 0});
      parent->SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
    }
    // The start is passed in world coordinates even for the parented row, since the helper sets
    // the world position after parenting.
    engine::SceneObject* o = KinematicBox("shuttle", r.worldStart, parent);
    auto* move = o->AddComponent<Zavrin::MoveRB>();
    move->StartPosition = {0, 1, 0};
    move->EndPosition = {0, 1, 2};
    move->UseRBMovePosition = r.kinematicMove;
    // 10 m/s over 2 m: 0.2 m per step, the far end after 10 steps, back after 20.
    std::vector<float> along;
    // Entry i holds the distance after step i + 1, so index 9 is the tenth step. Twenty-two steps
    // cover both turning points and the first moves after each.
    for (int i = 0; i < 22; ++i) {
      ctx.Step();
      along.push_back(Vector3::Distance(o->Position(), r.worldStart));
    }
    EXPECT_NEAR(along[4], 1.0f, 1e-4f);
    EXPECT_NEAR(along[9], 2.0f, 1e-5f);   // exactly at the end point
    EXPECT_NEAR(along[10], 1.8f, 1e-4f);  // and straight back
    EXPECT_NEAR(along[19], 0.0f, 1e-5f);
    EXPECT_NEAR(along[20], 0.2f, 1e-4f);
    // The two distances add up to the 2 m path length only while the box is on the segment; any
    // sideways drift or overshoot makes the sum larger. After 22 steps it is 0.4 + 1.6.
    EXPECT_NEAR(Vector3::Distance(o->Position(), r.worldStart) + Vector3::Distance(o->Position(), r.worldEnd),
                2.0f, 1e-4f)
        << "off the line between the end points";
    // The parent is destroyed where there is one, taking the shuttle below it along.
    ctx.runtime.DestroyImmediate(parent ? parent : o);
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(BodyComponentsTest, MoveRBWithEqualEndPointsStaysAndWithoutEndPointsIsRemovedWithAnError) {
  engine::SceneObject* still = KinematicBox("still", {3, 1, 0});
  auto* move = still->AddComponent<Zavrin::MoveRB>();
  // Equal end points that were set are valid: the path has zero length and the box must hold its
  // place without an error.
  move->StartPosition = move->EndPosition = {3, 1, 0};
  engine::SceneObject* unplaced = KinematicBox("unplaced", {5, 1, 5});
  unplaced->AddComponent<Zavrin::MoveRB>();
  ctx.Simulate(1);
  EXPECT_NEAR(Vector3::Distance(still->Position(), {3, 1, 0}), 0, 1e-6f);
  EXPECT_NEAR(Vector3::Distance(unplaced->Position(), {5, 1, 5}), 0, 1e-6f);
  EXPECT_TRUE(ctx.log.Contains("[unplaced] MoveRB without end points"));
  EXPECT_EQ(unplaced->GetComponent<Zavrin::MoveRB>(), nullptr);
  // The one error belongs to the unplaced box, so the box with equal end points logged nothing.
  EXPECT_EQ(ctx.log.ErrorCount(), 1);
}

TEST_F(BodyComponentsTest, RotateRBTurnsAtItsRateAboutTheBodysOwnAxes) {
  // Rate times seconds gives the turn, as in 45 x 2 = 90 or -30 x 3 = -90 degrees. The tilted
  // starts matter: from identity, a turn about the world's axes would look the same as one about
  // the body's own.
  struct Row {
    Vector3 rate;  // degrees per second
    float seconds;
    Quaternion start;      // the body's rotation before it turns
    Quaternion turnAbout;  // the turn expected, about the body's own axes
  } rows[] = {
      {{0, 90, 0}, 1, Quaternion::Identity(), Quaternion::AngleAxis(90, Vector3::Up())},
      {{0, 90, 0}, 1, Quaternion::AngleAxis(90, Vector3::Right()), Quaternion::AngleAxis(90, Vector3::Up())},
      {{45, 0, 0},
       2,
       Quaternion::AngleAxis(30, Vector3::Forward()),
       Quaternion::AngleAxis(90, Vector3::Right())},
      {{0, 0, -30},
       3,
       Quaternion::AngleAxis(60, Vector3::Up()),
       Quaternion::AngleAxis(-90, Vector3::Forward())},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("rate " + std::to_string(r.rate.x) + "," + std::to_string(r.rate.y) + "," +
                 std::to_string(r.rate.z));
    engine::SceneObject* o = KinematicBox("turntable", {0, 1, 0});
    o->SetRotation(r.start);
    o->AddComponent<Zavrin::RotateRB>()->RotateVelocity = r.rate;
    ctx.Simulate(r.seconds);
    // Multiplying the turn on the right applies it in the body's frame; turnAbout * start would be
    // the turn about world axes. The 0.05 degree tolerance leaves room for rounding over 50 to 150
    // steps.
    EXPECT_LT(Quaternion::Angle(o->Rotation(), r.start * r.turnAbout), 0.05f);
    ctx.runtime.DestroyImmediate(o);
  }
}

// The pointer sits at (1, 0, 0) and the target at (1, 0, 10), so the right direction is world +z.
// The mount's 40 degree turn must therefore not carry over into where the pointer looks.
TEST_F(BodyComponentsTest, LookAtTransformPointsAtItsTargetInItsParentsFrame) {
  engine::SceneObject* parent = ctx.Create("mount");
  parent->SetPosition({1, 0, 0});
  parent->SetRotation(Quaternion::AngleAxis(40, Vector3::Up()));
  engine::SceneObject* target = ctx.Create("target");
  target->SetPosition({1, 0, 10});
  engine::SceneObject* pointer = ctx.Create("pointer", parent);
  pointer->SetLocalPosition(Vector3::Zero());
  auto* look = pointer->AddComponent<Zavrin::LookAtTransform>();
  look->TargetTransform = target;
  ctx.Step();
  EXPECT_GT(Vector3::Dot(pointer->Forward(), Vector3::Forward()), 0.9999f);

  // An offset of 90 degrees about up: it looks to the target's right instead.
  look->RotationOffset = {0, 90, 0};
  // The offset in the parent's frame tilts the look down towards a point a metre below.
  look->LocalPositionOffset = {0, -10, 0};
  ctx.Step();
  // The mount is turned only about up, so its down is also the world's. The aimed point becomes
  // (1, -10, 10), which is 45 degrees below the horizontal as seen from the pointer.
  const Vector3 down = (Vector3{0, -10, 10}).Normalized();
  // The rotation offset is applied after the look rotation, so multiplying by its inverse on the
  // right strips it and leaves the bare look direction to compare.
  EXPECT_GT(
      Vector3::Dot(
          pointer->Rotation() * Quaternion::Inverse(Quaternion::Euler(0, 90, 0)) * Vector3::Forward(), down),
      0.9999f);

  // Each of these two lacks exactly one requirement: the orphan has a target but no parent, the
  // blind one a parent but no target.
  engine::SceneObject* orphan = ctx.Create("orphan");
  orphan->AddComponent<Zavrin::LookAtTransform>()->TargetTransform = target;
  engine::SceneObject* blind = ctx.Create("blind", parent);
  blind->AddComponent<Zavrin::LookAtTransform>();
  ctx.Step();
  EXPECT_TRUE(ctx.log.Contains("[orphan] LookAtTransform without a parent"));
  EXPECT_TRUE(ctx.log.Contains("[blind] LookAtTransform without a TargetTransform"));
  // Two errors in total also means that the working pointer logged none in any of the three steps.
  EXPECT_EQ(ctx.log.ErrorCount(), 2);
}

}  // namespace
