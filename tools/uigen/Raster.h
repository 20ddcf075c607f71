#pragma once
// A white-on-clear picture drawn from vector shapes: each shape is a signed distance (pixels, negative
// inside) turned into coverage with a one-pixel soft edge, so curves stay smooth at any size the UI
// scales them to. Shapes are added (union) or cut out; the colour stays white so the game tints it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace uigen {

struct Point {
  float x = 0;
  float y = 0;
};

class Raster {
 public:
  Raster(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Coverage 0..1 of pixel (x, y), y counted from the top.
  float At(int x, int y) const { return coverage_[static_cast<size_t>(y) * width_ + x]; }

  // `distance` takes a pixel centre (x right, y down, in pixels) and gives its signed distance.
  void Add(const std::function<float(Point)>& distance, float opacity = 1);
  void Cut(const std::function<float(Point)>& distance);

  // Straight (not premultiplied) RGBA rows, top first.
  std::vector<uint8_t> Rgba() const;
  bool WritePng(const std::string& path, std::string& error) const;

 private:
  int width_;
  int height_;
  std::vector<float> coverage_;
};

// Signed distances of the shapes the art is made of.
namespace shape {
float Circle(Point p, Point centre, float radius);
float Ring(Point p, Point centre, float radius, float halfWidth);
// A ring between two angles (degrees, 0 straight up, clockwise) with round ends.
float Arc(Point p, Point centre, float radius, float halfWidth, float fromDegrees, float toDegrees);
float Segment(Point p, Point a, Point b, float halfWidth);
float RoundedBox(Point p, Point centre, float halfWidth, float halfHeight, float corner);
float Triangle(Point p, Point a, Point b, Point c);
// A point on the circle at `degrees` (0 up, clockwise).
Point OnCircle(Point centre, float radius, float degrees);
}  // namespace shape

// Capital letters as strokes on a 4 x 6 grid, for the lamps' labels.
void DrawText(Raster& r, const std::string& text, Point topLeft, float cell, float halfWidth);

}  // namespace uigen
