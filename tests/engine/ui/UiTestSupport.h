#pragma once
// A runtime with an 800x600 screen, a canvas at reference 800x600 and an event system, plus
// helpers to place boxes and to feed pointer frames straight into the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWorld.h"
#include "tests/support/SceneTestContext.h"

namespace test {

// One pointer in one frame: {id, x, y, state} with state 'd' went down, 'h' held, 'u' went up, 'o' over
// (the mouse hovering, not pressed).
struct UiPointer {
  int id;
  float x, y;
  char state;
};

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::UiWorld::SetScreenSize(800, 600);
    root = ctx.Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    canvas = root->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {800.0f, 600.0f};
    events = ctx.Add<engine::EventSystem>("EventSystem");
  }
  void TearDown() override { engine::UiWorld::SetScreenSize(0, 0); }

  // A box of `size` centred at `centre` (canvas units from the canvas's bottom-left) under `parent`.
  engine::SceneObject* Box(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                           engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = ctx.Create(name, parent ? parent : root);
    o->AddComponent<engine::RectTransform>()->SetAnchored({0.0f, 0.0f}, {0.5f, 0.5f}, centre, size);
    return o;
  }
  engine::Image* ImageBox(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                          engine::SceneObject* parent = nullptr) {
    return Box(name, centre, size, parent)->AddComponent<engine::Image>();
  }

  using P = UiPointer;
  // One frame of pointers straight into the event system.
  void Frame(std::initializer_list<P> pointers) {
    std::vector<engine::PointerInput> in;
    for (const P& p : pointers) {
      engine::PointerInput i;
      i.pointerId = p.id;
      i.position = {p.x, p.y};
      i.pressed = p.state == 'd';
      i.released = p.state == 'u';
      i.held = p.state == 'd' || p.state == 'h';
      in.push_back(i);
    }
    events->Process(in.data(), static_cast<int>(in.size()));
  }

  SceneTestContext ctx;
  engine::SceneObject* root = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::EventSystem* events = nullptr;
};

}  // namespace test
