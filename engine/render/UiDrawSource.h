#pragma once
// Where the renderer gets the screen-space UI from. The UI toolkit (engine/ui) installs itself when
// its first canvas comes alive, so the renderer does not depend on it.
#include "engine/render/UiDrawList.h"

namespace engine {

class UiDrawSource {
 public:
  virtual ~UiDrawSource() = default;
  // The UI brought up to date, null when there is none. The size is the window's (what the renderer
  // draws for); the list's screenWidth/Height say which size its coordinates are in.
  virtual const UiDrawList* BuildUiDrawList(int screenWidth, int screenHeight) = 0;

  static UiDrawSource* Current();
  static void SetCurrent(UiDrawSource* source);
};

}  // namespace engine
