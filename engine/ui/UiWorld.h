#pragma once
// The live canvases, and the UI's side of the renderer: it lays out and joins every canvas into
// the frame's draw list (back to front by sortOrder). One per process, like the render world.
#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/render/ComponentList.h"
#include "engine/render/UiDrawSource.h"

namespace engine {

class Canvas;
class Graphic;

class UiWorld : public UiDrawSource {
 public:
  static UiWorld& Get();

  ComponentList<Canvas> canvases{true};

  // The window size the UI lays out for: the screen the application set, else the last drawn size.
  Vector2 ScreenSize() const;
  // The window's drawable pixels, from the application (0, 0 without a window).
  static void SetScreenSize(int width, int height);
  // Brings every active canvas up to date for that size; returns them back to front.
  const std::vector<Canvas*>& Refresh();
  const std::vector<Canvas*>& Refresh(int screenWidth, int screenHeight);
  // Graphics under a window point that catch pointers, top-most first (active, enabled, raycastTarget).
  void RaycastAll(Vector2 screen, std::vector<Graphic*>& out);
  Graphic* RaycastTop(Vector2 screen);

  // Laid out for ScreenSize(); the list carries that size.
  const UiDrawList* BuildUiDrawList(int targetWidth, int targetHeight) override;

 private:
  UiWorld() = default;
  bool Hits(const Graphic& g, Vector2 screen) const;

  std::vector<Canvas*> sorted_;
  std::vector<const Canvas*> joinedCanvases_;
  std::vector<uint64_t> joinedVersions_;
  UiDrawList list_;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  static inline int screenWidth_ = 0, screenHeight_ = 0;  // set before the world may exist
};

}  // namespace engine
