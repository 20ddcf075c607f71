#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace engine {

bool Image::LookChanged() {
  const Texture* t = texture.Get();
  const Look now{texture.Id(), t ? t->Version() : 0, fillMethod, fillAmount, fillOrigin, fillClockwise};
  if (now == last_) return false;
  last_ = now;
  return true;
}

void Image::Populate(const RectTransform& rect, std::vector<UiVertex>& out) {
  const engine::Rect& r = rect.LocalRect();
  const Color c = DrawColor();
  const float fill = Mathf::Clamp01(fillAmount);
  float x0 = r.XMin(), x1 = r.XMax(), y0 = r.YMin(), y1 = r.YMax();
  float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;  // v0 is the top row
  switch (fillMethod) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      if (fill <= 0.0f) return;
      if (fillOrigin == 1) {
        x0 = x1 - r.width * fill;
        u0 = 1.0f - fill;
      } else {
        x1 = x0 + r.width * fill;
        u1 = fill;
      }
      break;
    case FillMethod::Vertical:
      if (fill <= 0.0f) return;
      if (fillOrigin == 1) {
        y0 = y1 - r.height * fill;
        v1 = fill;
      } else {
        y1 = y0 + r.height * fill;
        v0 = 1.0f - fill;
      }
      break;
    case FillMethod::Radial360:
      if (fill <= 0.0f) return;
      PopulateRadial(r, c, out);
      return;
  }
  AddQuad(out, x0, y0, x1, y1, u0, v0, u1, v1, c);
}

void Image::PopulateRadial(const engine::Rect& r, const Color& c, std::vector<UiVertex>& out) const {
  // The sweep runs in the unit square [-1, 1]^2 (so a wide rect fills by the same angles as its
  // texture) and is mapped onto the rect: a fan from the centre through every square corner the
  // sweep passes, so the edges stay straight.
  static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
  const int origin = fillOrigin >= 0 && fillOrigin < 4 ? fillOrigin : 0;
  const float sign = fillClockwise ? -1.0f : 1.0f;  // counter-clockwise is positive
  const float sweep = Mathf::Clamp01(fillAmount) * 360.0f;
  const Vector2 centre = r.Center();
  const auto onSquare = [&](float degrees, Vector2& p, Vector2& uv) {
    const float a = degrees * Mathf::Deg2Rad;
    Vector2 d{Mathf::Cos(a), Mathf::Sin(a)};
    const float k = Mathf::Max(Mathf::Abs(d.x), Mathf::Abs(d.y));
    d = d / k;
    p = {centre.x + d.x * r.width * 0.5f, centre.y + d.y * r.height * 0.5f};
    uv = {0.5f + d.x * 0.5f, 0.5f - d.y * 0.5f};
  };
  const Vector2 centreUv{0.5f, 0.5f};
  float done = 0.0f;
  Vector2 prev, prevUv;
  onSquare(kStart[origin], prev, prevUv);
  while (done < sweep) {
    // Next stop: the next square corner (at 45 + 90k degrees from the start's frame) or the end.
    const float at = kStart[origin] + sign * done;
    float toCorner = 0.0f;
    {
      // Corners sit at 45, 135, 225, 315 degrees; find the next one along the sweep direction.
      float rel = at - 45.0f;
      rel = rel - 90.0f * Mathf::Floor(rel / 90.0f);  // 0..90 past the last corner (ccw)
      toCorner = sign > 0.0f ? 90.0f - rel : rel;
      if (toCorner < 1e-4f) toCorner = 90.0f;
    }
    const float step = Mathf::Min(toCorner, sweep - done);
    done += step;
    Vector2 next, nextUv;
    onSquare(kStart[origin] + sign * done, next, nextUv);
    const Vector2 p[3] = {centre, prev, next};
    const Vector2 uv[3] = {centreUv, prevUv, nextUv};
    AddTriangle(out, p, uv, c);
    prev = next;
    prevUv = nextUv;
  }
}

}  // namespace engine
