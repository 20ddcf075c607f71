/*
 * Builds the UI's pictures from signed-distance shapes and saves each as a PNG under textures/ui.
 * Each drawing function makes its own raster and returns it; BuildUiArt pairs the results with
 * names, and WriteUiArt uses those names as file names. Pictures meant to lie over one another,
 * such as the tachometer's layers, share a canvas size and centre so that they line up without
 * offsets. Where a function both adds and cuts, the order of the calls is part of the picture.
 */
#include "uigen/UiArt.h"

#include <filesystem>

namespace uigen {

namespace {

using shape::Arc;
using shape::Circle;
using shape::OnCircle;
using shape::Ring;
using shape::RoundedBox;
using shape::Segment;
using shape::Triangle;

// Tick marks round a dial between two angles, every `step` degrees.
void Ticks(Raster& r, Point c, float from, float to, float step, float inner, float outer, float halfWidth) {
  // The small slack keeps the last tick when repeated float additions land a hair past `to`.
  for (float a = from; a <= to + 0.01f; a += step) {
    const Point p0 = OnCircle(c, inner, a), p1 = OnCircle(c, outer, a);
    r.Add([=](Point p) { return Segment(p, p0, p1, halfWidth); });
  }
}

Raster TachoDial() {
  Raster r(256, 256);
  const Point c{128, 128};
  const float s = ArtLayout::kTachoSweep;
  r.Add([=](Point p) { return Arc(p, c, 120, 2.5f, -s, s); });
  Ticks(r, c, -s, s, 30, 98, 116, 3.0f);  // a major tick per 1000 rpm of an 8000 rpm engine
  // Starting half a step in puts the minor ticks midway between the major ones. Both kinds end at
  // radius 116, just inside the arc's inner edge at 117.5.
  Ticks(r, c, -s + 15, s, 30, 106, 116, 1.5f);
  return r;
}

Raster TachoRedZone() {
  Raster r(256, 256);
  const Point c{128, 128};
  // Covers radii 105 to 115, so the band lies over the outer part of the dial's ticks.
  r.Add([=](Point p) { return Arc(p, c, 110, 5, 84, ArtLayout::kTachoSweep); });
  return r;
}

Raster TachoFill() {
  Raster r(256, 256);
  const Point c{128, 128};
  // Covers radii 78 to 94, inside the major ticks, whose inner ends are centred at 98. The whole
  // sweep is drawn full.
  r.Add([=](Point p) { return Arc(p, c, 86, 8, -ArtLayout::kTachoSweep, ArtLayout::kTachoSweep); });
  return r;
}

Raster Disc(int size, float opacity) {
  Raster r(size, size);
  const float h = size / 2.0f;
  // The radius stops two pixels short of the border, so the soft edge is not clipped: size 256
  // gives radius 126.
  r.Add([=](Point p) { return Circle(p, {h, h}, h - 2); }, opacity);
  return r;
}

// Pointing up from the pivot; the part nearest the pivot is left clear so the gear in the middle of
// the dial stays readable under it.
Raster Needle(int width, int height) {
  Raster r(width, height);
  const float cx = width / 2.0f;
  // kNeedlePivot is a share of the height measured from the bottom, hence the 1 minus it to get a
  // y that counts down.
  const float pivot = height * (1 - ArtLayout::kNeedlePivot);
  // kNeedleClear is the share of the pivot-to-tip length left empty: 0 would start the needle at
  // the pivot, 1 would shrink it to nothing at the tip, y 4.
  const float base = pivot - (pivot - 4) * ArtLayout::kNeedleClear;
  r.Add([=](Point p) {
    return Triangle(p, {cx - width * 0.25f, base}, {cx + width * 0.25f, base}, {cx, 4});
  });
  return r;
}

Raster TurboDial() {
  Raster r(128, 128);
  const Point c{64, 64};
  r.Add([=](Point p) { return Arc(p, c, 58, 2, -90, 0); });
  // A quarter turn from left to top in steps of 22.5 gives five ticks: -90, -67.5, -45, -22.5 and
  // 0.
  Ticks(r, c, -90, 0, 22.5f, 46, 56, 2);
  return r;
}

Raster GearRing() {
  Raster r(128, 128);
  r.Add([](Point p) { return Ring(p, {64, 64}, 56, 5); });
  return r;
}

Raster Bar(bool frameOnly) {
  Raster r(128, 24);
  r.Add([](Point p) { return RoundedBox(p, {64, 12}, 62, 10, 8); });
  // Half extents and corner all shrink by 3 (62, 10, 8 to 59, 7, 5), which leaves a border of even
  // width round the corners too. The outer outline matches the full bar's, so the two overlay
  // exactly.
  if (frameOnly) r.Cut([](Point p) { return RoundedBox(p, {64, 12}, 59, 7, 5); });
  return r;
}

Raster Lamp(const char* label, bool brackets) {
  Raster r(64, 64);
  r.Add([](Point p) { return Ring(p, {32, 32}, 28, 2.5f); });
  const int letters = static_cast<int>(std::string(label).size());
  const float cell = letters == 1 ? 4.0f : 2.6f;
  // Each letter advances six cells, but the last one's two-cell gap is dropped so the label
  // centres on its ink. "ABS" is (18 - 2) * 2.6 = 41.6 wide and starts at x 11.2; "P" is 16 wide
  // and starts at 24.
  const float width = (letters * 6 - 2) * cell;
  DrawText(r, label, {32 - width / 2, 32 - 3 * cell}, cell, 2.0f);
  if (brackets) {
    // Centred on the left and right sides, the brackets leave gaps at the top and bottom. They
    // reach radius 24, inside the ring's inner edge at 25.5.
    r.Add([](Point p) { return Arc(p, {32, 32}, 22, 2, -150, -30); });
    r.Add([](Point p) { return Arc(p, {32, 32}, 22, 2, 30, 150); });
  }
  return r;
}

Raster WheelIcon() {
  Raster r(24, 40);
  r.Add([](Point p) { return RoundedBox(p, {12, 20}, 10, 18, 5); });
  return r;
}

Raster EngineIcon() {
  Raster r(64, 48);
  // The neighbouring parts touch the block or overlap it by a pixel, so together they read as one
  // silhouette.
  r.Add([](Point p) { return RoundedBox(p, {32, 28}, 20, 14, 3); });    // block
  r.Add([](Point p) { return RoundedBox(p, {32, 10}, 12, 4, 1.5f); });  // intake
  r.Add([](Point p) { return RoundedBox(p, {8, 28}, 5, 7, 1.5f); });    // fan
  r.Add([](Point p) { return RoundedBox(p, {56, 24}, 5, 5, 1.5f); });   // exhaust
  r.Cut([](Point p) { return RoundedBox(p, {32, 30}, 12, 2, 1); });     // a rib
  return r;
}

Raster SteeringWheel() {
  Raster r(256, 256);
  const Point c{128, 128};
  r.Add([=](Point p) { return Ring(p, c, 108, 14); });
  r.Add([=](Point p) { return Circle(p, c, 28); });
  for (float a : {90.0f, 180.0f, 270.0f}) {
    // The spoke ends at radius 100, within the rim's 94 to 122, so its round end is hidden in the
    // rim. No spoke points up, where the mark goes.
    const Point rim = OnCircle(c, 100, a);
    r.Add([=](Point p) { return Segment(p, c, rim, 10); });
  }
  r.Cut([=](Point p) { return RoundedBox(p, {128, 20}, 5, 12, 2); });  // the top mark shows the turn
  return r;
}

Raster RoundButton() {
  Raster r(128, 128);
  r.Add([](Point p) { return Circle(p, {64, 64}, 60); }, 0.35f);
  // The outline keeps full strength over the faint disc because Add takes the larger coverage; the
  // middle stays at 0.35.
  r.Add([](Point p) { return Ring(p, {64, 64}, 58, 3); });
  return r;
}

// An arrow head pointing `degrees` (0 up, clockwise).
Raster Arrow(float degrees) {
  Raster r(64, 64);
  const Point c{32, 32};
  // The triangle is set out by angles round the centre, so one formula serves all directions. At 0
  // degrees the tip is (32, 10) and the back corners lie near (17, 45) and (47, 45).
  const Point tip = OnCircle(c, 22, degrees), left = OnCircle(c, 20, degrees - 130),
              right = OnCircle(c, 20, degrees + 130);
  r.Add([=](Point p) { return Triangle(p, tip, left, right); });
  return r;
}

// The ring a thumb stick's knob moves in, with a mark at each of the four ways it pushes.
Raster StickBase() {
  Raster r(256, 256);
  const Point c{128, 128};
  r.Add([=](Point p) { return Circle(p, c, 124); }, 0.2f);
  r.Add([=](Point p) { return Ring(p, c, 122, 3); });
  for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
    // The marks run from radius 96 to 112, clear of the outline's inner edge at 119.
    const Point tip = OnCircle(c, 112, a), left = OnCircle(c, 96, a - 8), right = OnCircle(c, 96, a + 8);
    r.Add([=](Point p) { return Triangle(p, tip, left, right); });
  }
  return r;
}

// A car from the side with an arrow into its cabin (getting in) or out of it (getting out).
Raster CarDoor(bool in) {
  Raster r(128, 128);
  r.Add([](Point p) { return RoundedBox(p, {64, 88}, 56, 14, 7); });  // body
  r.Add([](Point p) { return RoundedBox(p, {62, 68}, 32, 12, 9); });  // cabin
  r.Cut([](Point p) { return RoundedBox(p, {62, 69}, 25, 6, 4); });   // windows
  for (float x : {32.0f, 96.0f}) {
    // The wider cut comes before the wheel, leaving a clear gap of 4 pixels between wheel and
    // body; the other way round, the cut would erase the wheel.
    r.Cut([=](Point p) { return Circle(p, {x, 102}, 15); });
    r.Add([=](Point p) { return Circle(p, {x, 102}, 11); });
  }
  // Down into the windows, or up out of them.
  const float tipY = in ? 70 : 4, baseY = in ? 48 : 26, tailY = in ? 6 : 66;
  // Drawn after the windows are cut, or the cut would erase the part inside them. Getting in, the
  // tip at y 70 ends within the windows' 63 to 75; getting out, the shaft starts there at 66 and
  // the tip reaches y 4.
  r.Add([=](Point p) { return Segment(p, {62, tailY}, {62, baseY}, 5); });
  r.Add([=](Point p) { return Triangle(p, {62, tipY}, {46, baseY}, {78, baseY}); });
  return r;
}

Raster Panel() {
  Raster r(64, 64);
  r.Add([](Point p) { return RoundedBox(p, {32, 32}, 31, 31, 14); });
  return r;
}

}  // namespace

// The names must stay unique, since two alike would write to the same file and the later would
// replace the earlier.
std::vector<Art> BuildUiArt() {
  std::vector<Art> art;
  art.push_back({"GaugeBack", Disc(256, 1)});
  art.push_back({"TachoDial", TachoDial()});
  art.push_back({"TachoRedZone", TachoRedZone()});
  art.push_back({"TachoFill", TachoFill()});
  art.push_back({"Needle", Needle(32, 128)});
  art.push_back({"TurboDial", TurboDial()});
  art.push_back({"GearRing", GearRing()});
  art.push_back({"Bar", Bar(false)});
  art.push_back({"BarFrame", Bar(true)});
  art.push_back({"LampABS", Lamp("ABS", false)});
  art.push_back({"LampTCS", Lamp("TCS", false)});
  art.push_back({"LampHandBrake", Lamp("P", true)});
  art.push_back({"WheelIcon", WheelIcon()});
  art.push_back({"EngineIcon", EngineIcon()});
  art.push_back({"SteeringWheel", SteeringWheel()});
  art.push_back({"RoundButton", RoundButton()});
  art.push_back({"ArrowUp", Arrow(0)});
  art.push_back({"ArrowDown", Arrow(180)});
  // Angles run clockwise from up, so left is 270 and right is 90.
  art.push_back({"ArrowLeft", Arrow(270)});
  art.push_back({"ArrowRight", Arrow(90)});
  art.push_back({"StickKnob", Disc(96, 0.9f)});
  art.push_back({"StickBase", StickBase()});
  art.push_back({"GetInCar", CarDoor(true)});
  art.push_back({"GetOutOfCar", CarDoor(false)});
  art.push_back({"Panel", Panel()});
  return art;
}

bool WriteUiArt(const std::string& assetsDir, const std::vector<Art>& art, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(assetsDir) / "textures" / "ui";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  for (const Art& a : art)
    if (!a.picture.WritePng((folder / (a.name + ".png")).string(), error)) return false;
  return true;
}

}  // namespace uigen
