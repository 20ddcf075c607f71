/*
 * Draws shapes into a grid of coverage values, one float per pixel, and turns that grid into white
 * pixels whose alpha is the coverage. The shape functions return signed distances; Add and Cut
 * sample them at pixel centres and merge the result into the grid at once. Order matters between
 * the two: a cut removes only what is already there, and a later Add can fill the hole again.
 */
#include "uigen/Raster.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace uigen {

namespace {

constexpr float kPi = 3.14159265358979f;

// The edge itself (distance 0) gives 0.5; half a pixel inside or deeper gives 1, half a pixel
// outside or farther gives 0.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

}  // namespace

Raster::Raster(int width, int height)
    : width_(width), height_(height), coverage_(static_cast<size_t>(width) * height, 0.0f) {}

void Raster::Add(const std::function<float(Point)>& distance, float opacity) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      float& c = coverage_[static_cast<size_t>(y) * width_ + x];
      // The larger value wins instead of a sum, so overlapping shapes stay within 0..1 and strokes
      // that cross do not show a brighter joint. A faint shape under a solid one leaves the solid
      // one unchanged.
      c = std::max(c, Coverage(distance({x + 0.5f, y + 0.5f})) * opacity);
    }
}

void Raster::Cut(const std::function<float(Point)>& distance) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      float& c = coverage_[static_cast<size_t>(y) * width_ + x];
      // The cut shape's coverage sets an upper limit on what remains: 1 inside it clears the
      // pixel, 0.25 on its soft edge leaves at most 0.75.
      c = std::min(c, 1.0f - Coverage(distance({x + 0.5f, y + 0.5f})));
    }
}

std::vector<uint8_t> Raster::Rgba() const {
  std::vector<uint8_t> out(coverage_.size() * 4);
  for (size_t i = 0; i < coverage_.size(); ++i) {
    out[i * 4 + 0] = 255;
    out[i * 4 + 1] = 255;
    out[i * 4 + 2] = 255;
    // Rounded, not truncated: coverage 0.5 is 127.5 and becomes 128.
    out[i * 4 + 3] = static_cast<uint8_t>(std::lround(coverage_[i] * 255.0f));
  }
  return out;
}

bool Raster::WritePng(const std::string& path, std::string& error) const {
  const std::vector<uint8_t> rgba = Rgba();
  if (!stbi_write_png(path.c_str(), width_, height_, 4, rgba.data(), width_ * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

namespace shape {

float Circle(Point p, Point centre, float radius) {
  return std::hypot(p.x - centre.x, p.y - centre.y) - radius;
}

float Ring(Point p, Point centre, float radius, float halfWidth) {
  // Distance to the circle's line, whichever side p is on, less half the band: radius 56 with
  // halfWidth 5 fills 51 to 61.
  return std::fabs(Circle(p, centre, radius)) - halfWidth;
}

Point OnCircle(Point centre, float radius, float degrees) {
  const float a = degrees * kPi / 180.0f;
  // Sine goes with x and cosine is subtracted from y because y runs down: 0 degrees is straight
  // above the centre, 90 is to its right.
  return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

float Arc(Point p, Point centre, float radius, float halfWidth, float fromDegrees, float toDegrees) {
  // Angle of p: 0 up, clockwise, in [from, from + 360).
  float a = std::atan2(p.x - centre.x, centre.y - p.y) * 180.0f / kPi;
  while (a < fromDegrees) a += 360.0f;
  while (a >= fromDegrees + 360.0f) a -= 360.0f;
  // Within the angles the arc is just the ring. Beyond them the nearer round end decides: for 30
  // to 150, a point at -90 has been turned to 270, past 150, so it is measured to the two end
  // circles.
  if (a <= toDegrees) return Ring(p, centre, radius, halfWidth);
  const Point a0 = OnCircle(centre, radius, fromDegrees);
  const Point a1 = OnCircle(centre, radius, toDegrees);
  return std::min(Circle(p, a0, halfWidth), Circle(p, a1, halfWidth));
}

float Segment(Point p, Point a, Point b, float halfWidth) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  // t is how far along a to b the point projects, held to 0..1 so that the ends come out round.
  // From (0,0) to (10,0), point (13,4) gives 1.3, held to 1, and a distance of 5 before halfWidth.
  // A zero-length segment would divide by zero, so it becomes a dot at a.
  float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) - halfWidth;
}

float RoundedBox(Point p, Point centre, float halfWidth, float halfHeight, float corner) {
  // Measured against a box shrunk by the corner radius, then grown back by it at the end, which
  // rounds the corners. The corner must not exceed either half extent. With halves 62 x 10 and
  // corner 8, the centre has qx -54 and qy -2, giving -2 - 8 = -10, the depth to the nearest side.
  const float qx = std::fabs(p.x - centre.x) - (halfWidth - corner);
  const float qy = std::fabs(p.y - centre.y) - (halfHeight - corner);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - corner;
}

float Triangle(Point p, Point a, Point b, Point c) {
  const float edges = std::min({Segment(p, a, b, 0), Segment(p, b, c, 0), Segment(p, c, a, 0)});
  auto side = [&p](Point u, Point v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
  const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
  // All three signs agreeing means inside; accepting both signs lets callers give the corners in
  // either turning order.
  const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
  return inside ? -edges : edges;
}

}  // namespace shape

void DrawText(Raster& r, const std::string& text, Point topLeft, float cell, float halfWidth) {
  using Stroke = std::vector<Point>;
  // Grid points: x 0..4 right, y 0..6 up from the baseline.
  static const std::map<char, std::vector<Stroke>> kGlyphs = {
      {'A', {{{0, 0}, {2, 6}, {4, 0}}, {{1, 3}, {3, 3}}}},
      {'B',
       {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{3, 3}, {4, 2}, {4, 1}, {3, 0}, {0, 0}}}},
      {'C', {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}}}},
      {'P', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}}},
      {'S',
       {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 4}, {1, 3}, {3, 3}, {4, 2}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}}},
      {'T', {{{0, 6}, {4, 6}}, {{2, 6}, {2, 0}}}},
  };
  float x0 = topLeft.x;
  for (char ch : text) {
    const auto glyph = kGlyphs.find(ch);
    // A character without a glyph draws nothing but still takes up its six cells, so the text
    // after it keeps its place.
    if (glyph != kGlyphs.end()) {
      for (const Stroke& stroke : glyph->second)
        for (size_t i = 1; i < stroke.size(); ++i) {
          // Glyph y counts up from the baseline while the picture's y counts down, so grid row 6
          // lands on topLeft.y and the baseline six cells below it.
          const Point a{x0 + stroke[i - 1].x * cell, topLeft.y + (6 - stroke[i - 1].y) * cell};
          const Point b{x0 + stroke[i].x * cell, topLeft.y + (6 - stroke[i].y) * cell};
          r.Add([=](Point p) { return shape::Segment(p, a, b, halfWidth); });
        }
    }
    x0 += 6 * cell;  // four cells of glyph, two of space
  }
}

}  // namespace uigen
