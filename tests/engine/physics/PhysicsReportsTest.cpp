// Collision and trigger reports: their sequence, what they carry, and handlers that change the world.
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestContext.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {
namespace {

using engine::Vector3;

class CollisionRecorder : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override { Record("enter", c); }
  void OnCollisionStay(const engine::Collision& c) override { Record("stay", c); }
  void OnCollisionExit(const engine::Collision& c) override { Record("exit", c); }

  void Record(const char* what, const engine::Collision& c) {
    if (events.empty() || events.back() != what) events.push_back(what);
    if (std::string(what) == "enter") {
      firstEnter = c;
      ++enters;
    }
    if (std::string(what) == "exit") ++exits;
  }
  std::vector<std::string> events;  // consecutive repeats folded
  engine::Collision firstEnter;
  int enters = 0;
  int exits = 0;
};

class TriggerRecorder : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override {
    ++enters;
    lastOther = &other;
  }
  void OnTriggerExit(engine::Collider& other) override {
    ++exits;
    lastOther = &other;
  }
  int enters = 0;
  int exits = 0;
  engine::Ref<engine::Collider> lastOther;
};

using PhysicsReports = PhysicsTestContext;

TEST_F(PhysicsReports, CollisionEntersStaysAndExitsWithItsImpulse) {
  engine::SceneObject* floor = CreateFloor(0.0f);
  auto* floorLog = floor->AddComponent<CollisionRecorder>();
  // Dropped 1 m: it meets the floor at about sqrt(2 g h) = 4.43 m/s.
  engine::SceneObject* box = CreateBox({0, 1.5f, 0}, Vector3::One(), 2.0f);
  auto* boxLog = box->AddComponent<CollisionRecorder>();
  Simulate(1.0f);
  ASSERT_EQ(boxLog->enters, 1);
  EXPECT_EQ(boxLog->events, (std::vector<std::string>{"enter", "stay"}));

  const engine::Collision& hit = boxLog->firstEnter;
  EXPECT_EQ(hit.collider.Get(), floor->GetComponent<engine::Collider>());
  EXPECT_EQ(hit.gameObject.Get(), floor);
  EXPECT_FALSE(hit.rigidbody);
  // The floor stopped a 2 kg box at 4.43 m/s: an upward impulse of about m v.
  EXPECT_NEAR(hit.impulse.y, 2.0f * 4.43f, 2.0f * 4.43f * 0.2f);
  EXPECT_NEAR(hit.impulse.x, 0.0f, 0.1f);
  // The floor's velocity relative to the falling box points up.
  EXPECT_NEAR(hit.relativeVelocity.y, 4.43f, 0.3f);
  ASSERT_GT(hit.contactCount, 0);
  for (int i = 0; i < hit.contactCount; ++i) {
    EXPECT_NEAR(hit.GetContact(i).normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.GetContact(i).point.y, 0.0f, 0.1f);
    EXPECT_EQ(hit.GetContact(i).thisCollider.Get(), box->GetComponent<engine::Collider>());
    EXPECT_EQ(hit.GetContact(i).otherCollider.Get(), floor->GetComponent<engine::Collider>());
  }

  // The static side hears of it too, from its own point of view.
  ASSERT_EQ(floorLog->enters, 1);
  EXPECT_EQ(floorLog->firstEnter.rigidbody.Get(), Body(box));
  EXPECT_NEAR(floorLog->firstEnter.impulse.y, -hit.impulse.y, 1e-4f);
  EXPECT_NEAR(floorLog->firstEnter.GetContact(0).normal.y, -1.0f, 1e-3f);

  box->SetPosition({0, 10, 0});  // lifted clear
  Step(2);
  EXPECT_EQ(boxLog->events, (std::vector<std::string>{"enter", "stay", "exit"}));
  EXPECT_EQ(boxLog->exits, 1);
  EXPECT_EQ(floorLog->exits, 1);
}

TEST_F(PhysicsReports, TriggersReportEachOverlapOnceToBothSides) {
  struct Case {
    const char* name;
    bool triggerOnBody;  // false: a static trigger and a falling body; true: a falling trigger and a static
                         // box
    bool boxFaller;  // a box falls instead of a ball: box against box takes the trigger's own overlap test
    float turn;      // degrees the faller is turned about x and y, so the boxes meet edge first
  };
  const Case cases[] = {
      {"static trigger, ball", false, false, 0},        {"trigger on a ball", true, false, 0},
      {"static box trigger, box", false, true, 0},      {"box trigger on a body", true, true, 0},
      {"turned box trigger on a body", true, true, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneObject* still = scene.CreateObject("Still");
    still->SetPosition({0, 0, 0});
    auto* stillBox = still->AddComponent<engine::BoxCollider>();
    stillBox->size = {2, 2, 2};
    stillBox->isTrigger = !c.triggerOnBody;
    auto* stillLog = still->AddComponent<TriggerRecorder>();

    engine::SceneObject* faller = scene.CreateObject("Faller");
    faller->SetPositionAndRotation({0, 5, 0}, engine::Quaternion::Euler(c.turn, c.turn, 0));
    engine::Collider* fallerShape = nullptr;
    if (c.boxFaller) {
      auto* box = faller->AddComponent<engine::BoxCollider>();
      box->size = {0.5f, 0.5f, 0.5f};
      fallerShape = box;
    } else {
      fallerShape = faller->AddComponent<engine::SphereCollider>();
    }
    fallerShape->isTrigger = c.triggerOnBody;
    faller->AddComponent<engine::RigidBody>();
    auto* fallerLog = faller->AddComponent<TriggerRecorder>();

    Simulate(1.2f);  // through the box at about 7 m/s
    ASSERT_LT(faller->Position().y, -2.0f);
    EXPECT_EQ(stillLog->enters, 1);
    EXPECT_EQ(stillLog->exits, 1);
    EXPECT_EQ(stillLog->lastOther.Get(), fallerShape);
    EXPECT_EQ(fallerLog->enters, 1);
    EXPECT_EQ(fallerLog->exits, 1);
    EXPECT_EQ(fallerLog->lastOther.Get(), stillBox);
    runtime.DestroyImmediate(still);
    runtime.DestroyImmediate(faller);
  }
}

// A trigger box that stays inside another box keeps overlapping (no exit) until it is moved out.
TEST_F(PhysicsReports, ABoxTriggerRestingInABoxStaysInsideUntilMovedOut) {
  engine::SceneObject* still = scene.CreateObject("Still");
  auto* stillBox = still->AddComponent<engine::BoxCollider>();
  stillBox->size = {4, 4, 4};
  auto* stillLog = still->AddComponent<TriggerRecorder>();
  engine::SceneObject* mover = scene.CreateObject("Mover");
  mover->SetPosition({0.5f, 0.5f, 0});
  auto* zone = mover->AddComponent<engine::BoxCollider>();
  zone->size = {1, 1, 1};
  zone->isTrigger = true;
  auto* body = mover->AddComponent<engine::RigidBody>();
  body->isKinematic = true;
  auto* moverLog = mover->AddComponent<TriggerRecorder>();
  Step(20);
  EXPECT_EQ(moverLog->enters, 1);
  EXPECT_EQ(moverLog->exits, 0);
  EXPECT_EQ(stillLog->enters, 1);
  mover->SetPosition({0, 10, 0});
  Step(2);
  EXPECT_EQ(moverLog->exits, 1);
  EXPECT_EQ(stillLog->exits, 1);
  mover->SetPosition({-1.0f, 0, 1.0f});  // back in, elsewhere
  Step(2);
  EXPECT_EQ(moverLog->enters, 2);
}

// Changes the world from inside its collision report.
class Meddler : public engine::Component {
 public:
  enum class Act { Destroy, DestroyImmediate, Spawn };
  Act act = Act::Destroy;
  engine::SceneObject* spawned = nullptr;
  int enters = 0;
  void OnCollisionEnter(const engine::Collision& c) override {
    ++enters;
    engine::SceneObject* other = c.gameObject.Get();
    ASSERT_NE(other, nullptr);
    switch (act) {
      case Act::Destroy:
        GetRuntime().Destroy(other);
        break;
      case Act::DestroyImmediate:
        GetRuntime().DestroyImmediate(other);
        break;
      case Act::Spawn:
        if (spawned) break;
        spawned = GetScene().CreateObject("Spawned");
        spawned->SetPosition({5, 3, 0});
        spawned->AddComponent<engine::SphereCollider>();
        spawned->AddComponent<engine::RigidBody>();
        break;
    }
  }
};

TEST_F(PhysicsReports, HandlersMayDestroyAndCreateDuringDispatch) {
  const Meddler::Act acts[] = {Meddler::Act::Destroy, Meddler::Act::DestroyImmediate, Meddler::Act::Spawn};
  for (Meddler::Act act : acts) {
    SCOPED_TRACE(static_cast<int>(act));
    // The box is hit by the falling body; the box's handler acts on the body.
    engine::SceneObject* box = CreateBox({0, 0, 0}, {4, 1, 4}, 0.0f, "Box");
    auto* meddler = box->AddComponent<Meddler>();
    meddler->act = act;
    engine::SceneObject* faller = CreateBox({0, 2, 0}, Vector3::One(), 1.0f, "Faller");
    faller->AddComponent<CollisionRecorder>();  // the other side gets its reports in the same dispatch
    const engine::ObjectId fallerId = faller->Id();
    Simulate(1.0f);
    EXPECT_EQ(meddler->enters, 1);
    if (act == Meddler::Act::Spawn) {
      ASSERT_NE(meddler->spawned, nullptr);
      EXPECT_LT(meddler->spawned->Position().y, 3.0f - 1.0f);  // it joined the world and fell
      runtime.DestroyImmediate(meddler->spawned);
      runtime.DestroyImmediate(faller);
    } else {
      EXPECT_EQ(engine::Object::Resolve(fallerId), nullptr);
    }
    runtime.DestroyImmediate(box);
    EXPECT_EQ(log.ErrorCount(), 0);
  }
}

TEST_F(PhysicsReports, DisabledComponentsGetNoReports) {
  CreateFloor(0.0f);
  engine::SceneObject* box = CreateBox({0, 1.0f, 0});
  auto* disabled = box->AddComponent<CollisionRecorder>();
  disabled->SetEnabled(false);
  Simulate(0.5f);
  EXPECT_EQ(disabled->enters, 0);
}

class EnterOrder : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override { names.push_back(c.gameObject->Name()); }
  std::vector<std::string> names;
};

class Placeholder : public engine::Object {};

// Reports follow the order the objects were made in, not the registry slots they happen to hold: a
// scene loaded after another one gets freed slots back below the ones still held, and a
// damage controller hit by two cars in one step must see them the same way on every run.
TEST_F(PhysicsReports, ReportsFollowTheOrderObjectsWereMadeWhateverSlotsTheyHold) {
  // Slots held below the first box and let go before the second is made: the second takes one of
  // them, a lower index than the first's.
  std::vector<std::unique_ptr<Placeholder>> held;
  for (int i = 0; i < 64; ++i) held.push_back(std::make_unique<Placeholder>());
  engine::SceneObject* floor = CreateFloor(0.0f);
  auto* order = floor->AddComponent<EnterOrder>();
  engine::SceneObject* first = CreateBox({-3, 1.0f, 0}, Vector3::One(), 1.0f, "First");
  held.clear();
  engine::SceneObject* second = CreateBox({3, 1.0f, 0}, Vector3::One(), 1.0f, "Second");
  ASSERT_GT(first->Id().index, second->Id().index) << "the second box did not get a lower slot";
  Simulate(1.0f);
  EXPECT_EQ(order->names, (std::vector<std::string>{"First", "Second"}));
}

}  // namespace
}  // namespace physics_test
