#pragma once
// What the GL renderer draws onto: the window's drawable, in pixels. The platform's window is one;
// the renderer never needs to know more of it.
namespace engine {

class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  virtual int Width() const = 0;  // drawable pixels
  virtual int Height() const = 0;
};

}  // namespace engine
