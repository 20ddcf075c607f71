#pragma once
// Debug drawing for components: lines in world space that stay for `duration` seconds of real time
// (0: for the next rendered frame only). The GL backend draws them; every backend keeps and counts
// them, so tests can check what a component drew.
#include <cstddef>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace engine {

class Debug {
 public:
  struct Line {
    Vector3 from;
    Vector3 to;
    Color color;
    float remaining;  // seconds still to show; a line with 0 shows once
  };

  static void DrawLine(const Vector3& from, const Vector3& to, const Color& color = Color::White(),
                       float duration = 0.0f);
  // A line from start along direction (its length included).
  static void DrawRay(const Vector3& start, const Vector3& direction, const Color& color = Color::White(),
                      float duration = 0.0f);

  // A view that draws its lines afresh for every rendered frame while it is added (what the
  // computer drivers aim at, switched on and off at run time). The renderer asks each one just
  // before it takes the frame's lines; with none added nothing is asked, so a view that is off
  // costs nothing.
  class Drawer {
   public:
    virtual ~Drawer() = default;
    virtual void DrawDebug() = 0;
  };
  // Adding one that is there already keeps one; a drawer removes itself before it goes.
  static void AddDrawer(Drawer& drawer);
  static void RemoveDrawer(Drawer& drawer);
  static bool HasDrawer(const Drawer& drawer);
  // Asks every drawer for its lines (the renderer, once a frame, before it draws them).
  static void RunDrawers();

  static size_t LineCount();
  static const std::vector<Line>& Lines();
  static void Clear();
  // Called by the renderer once a frame has shown the lines: ages them by the frame's real time and
  // drops those whose time is up.
  static void EndFrame(float realSeconds);
};

}  // namespace engine
