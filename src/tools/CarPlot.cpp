/*
 * Reads time series from CSV text and draws them as stacked line plots into an RGB pixel buffer or
 * a PNG file. ReadPlotCsv() fills a PlotData, DrawPlot() turns one into pixels through the private
 * Canvas, and WritePlotPng() sizes the image, calls DrawPlot() and saves the result. Drawing needs
 * no file, so a PlotData built in memory can go straight to DrawPlot() or WritePlotPng().
 */
#include "tools/CarPlot.h"

#include <fmt/format.h>
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace Zavrin {

namespace {

constexpr unsigned kColors[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e,
                                0x9467bd, 0x8c564b, 0xe377c2, 0x17becf};
constexpr int kPanelHeight = 220;
constexpr int kWidth = 1000;
constexpr int kLeft = 70, kRight = 20, kTop = 24, kBottom = 30;  // margins of a panel

// Splits at every comma, with no support for quoted cells, and trims spaces and the carriage
// return of Windows line ends. An empty cell after a final comma is not returned: "a,b," gives two
// cells, so callers must check the count before indexing.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) {
    while (!cell.empty() && (cell.back() == '\r' || cell.back() == ' ')) cell.pop_back();
    while (!cell.empty() && cell.front() == ' ') cell.erase(cell.begin());
    cells.push_back(cell);
  }
  return cells;
}

// A white RGB image with three bytes per pixel, rows from the top. Every shape ends up in Pixel(),
// which clips, so labels and traces may run over the edge without writing outside the buffer.
class Canvas {
 public:
  Canvas(int width, int height)
      : w_(width), h_(height), pixels_(static_cast<size_t>(width * height * 3), 255) {}

  void Pixel(int x, int y, unsigned rgb) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    // Row-major offset: at width 1000, pixel (2, 1) starts at byte (1 * 1000 + 2) * 3 = 3006.
    unsigned char* p = &pixels_[static_cast<size_t>((y * w_ + x) * 3)];
    p[0] = static_cast<unsigned char>(rgb >> 16);
    p[1] = static_cast<unsigned char>(rgb >> 8);
    p[2] = static_cast<unsigned char>(rgb);
  }
  // Corners may come in either order and both are included, so equal x values give a line one
  // pixel wide; the grid and the axes are drawn that way.
  void Rect(int x0, int y0, int x1, int y1, unsigned rgb) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Pixel(x, y, rgb);
  }
  // Two pixels thick, so a trace stays visible.
  void Line(float x0, float y0, float x1, float y1, unsigned rgb) {
    // One step more than the longer extent: neighbouring samples lie at most a pixel apart,
    // leaving no gaps, and n is at least 1, so the division below holds even for a zero-length
    // line.
    const int n = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
      const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
      Pixel(x, y, rgb);
      Pixel(x, y + 1, rgb);
    }
  }
  // stb_easy_font's quads are axis-aligned rectangles.
  void Text(int x, int y, const std::string& text, unsigned rgb) {
    // Room for 12 quads of 16 floats a character; stb stops at the end of the buffer.
    std::vector<float> buffer(text.size() * 12 * 16 + 16);
    // stb takes a non-const char pointer, hence the copy.
    std::string copy = text;
    const int quads = stb_easy_font_print(static_cast<float>(x), static_cast<float>(y), copy.data(), nullptr,
                                          buffer.data(), static_cast<int>(buffer.size() * sizeof(float)));
    const float* v = buffer.data();
    for (int q = 0; q < quads; ++q) {
      const float* a = v + q * 16;  // four vertices of x, y, z, colour
      // Vertices 0 and 2 are opposite corners, and each takes four floats, so the second corner
      // starts at a[8]. It loses one pixel because Rect() includes its end.
      const int qx0 = static_cast<int>(a[0]), qy0 = static_cast<int>(a[1]);
      const int qx1 = static_cast<int>(a[8]) - 1, qy1 = static_cast<int>(a[9]) - 1;
      Rect(qx0, qy0, qx1, qy1, rgb);
    }
  }
  static int TextWidth(const std::string& text) {
    std::string copy = text;
    return stb_easy_font_width(copy.data());
  }
  std::vector<unsigned char>& Pixels() { return pixels_; }

 private:
  int w_, h_;
  std::vector<unsigned char> pixels_;
};

// A round step of about a fifth of the range: 1, 2 or 5 times a power of ten.
float NiceStep(float range) {
  // Written as a negation so that NaN ends here too; the logarithm below needs a positive number.
  if (!(range > 0)) return 1;
  // For a range of 130, raw is 26, power 10 and f 2.6, which picks 2 and a step of 20. A range of
  // 400 gives f = 8, which rounds up to 10 and a step of 100.
  const float raw = range / 5;
  const float power = std::pow(10.0f, std::floor(std::log10(raw)));
  const float f = raw / power;
  return (f < 1.5f ? 1 : f < 3.5f ? 2 : f < 7.5f ? 5 : 10) * power;
}

// The tick step, not the value, sets the decimals, so labels on one axis match: none for a step of
// 20, one for 0.5, two for 0.05.
std::string Label(float v, float step) {
  return step >= 1      ? fmt::format("{:.0f}", v)
         : step >= 0.1f ? fmt::format("{:.1f}", v)
                        : fmt::format("{:.2f}", v);
}

}  // namespace

// Wraps around after the last colour: index 8 gives the same colour as index 0.
unsigned PlotColor(size_t index) { return kColors[index % (sizeof(kColors) / sizeof(kColors[0]))]; }

bool ReadPlotCsv(const std::string& path, const std::vector<std::string>& columns, PlotData& out,
                 std::string& reason) {
  std::ifstream in(path);
  if (!in) {
    reason = "cannot be read";
    return false;
  }
  // Cleared once the file is open. A failure further down leaves the rows read so far in out, so
  // use it only when the result is true.
  out = {};
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    header = SplitCsv(line);
    break;
  }
  // A missing name yields header.size(), which the checks below test for.
  auto find = [&header](const std::string& name) {
    return static_cast<int>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const int timeColumn = find("time");
  if (timeColumn >= static_cast<int>(header.size())) {
    reason = "no time column";
    return false;
  }
  std::vector<int> wanted;
  for (const std::string& name : columns) {
    const int c = find(name);
    if (c >= static_cast<int>(header.size())) {
      reason = fmt::format("no column \"{}\"", name);
      return false;
    }
    wanted.push_back(c);
    out.series.push_back({name, {}});
  }
  int row = 1;
  while (std::getline(in, line)) {
    ++row;
    if (line.empty() || line[0] == '#' || line == "\r") continue;
    const std::vector<std::string> cells = SplitCsv(line);
    // The whole cell must be a number, so "12abc" fails. The empty check is separate because
    // strtof stops at the terminator of an empty cell as well.
    auto number = [&](int column, float& v) {
      if (column >= static_cast<int>(cells.size())) return false;
      char* end = nullptr;
      v = std::strtof(cells[static_cast<size_t>(column)].c_str(), &end);
      return end && *end == '\0' && !cells[static_cast<size_t>(column)].empty();
    };
    float t = 0;
    if (!number(timeColumn, t)) {
      reason = fmt::format("line {}: time is not a number", row);
      return false;
    }
    out.time.push_back(t);
    for (size_t k = 0; k < wanted.size(); ++k) {
      float v = 0;
      if (!number(wanted[k], v)) {
        reason = fmt::format("line {}: {} is not a number", row, columns[k]);
        return false;
      }
      out.series[k].values.push_back(v);
    }
  }
  return true;
}

std::vector<unsigned char> DrawPlot(const PlotData& data, int width, int height) {
  Canvas canvas(width, height);
  // At least one panel, so the division below is defined without any series.
  const int panels = std::max<int>(1, static_cast<int>(data.series.size()));
  const int panelHeight = height / panels;
  float t0 = 0, t1 = 1;
  if (!data.time.empty()) {
    t0 = *std::min_element(data.time.begin(), data.time.end());
    t1 = *std::max_element(data.time.begin(), data.time.end());
    // A single moment would make the time range zero, and x() divides by it.
    if (!(t1 > t0)) t1 = t0 + 1;
  }
  const float tStep = NiceStep(t1 - t0);
  for (int p = 0; p < static_cast<int>(data.series.size()); ++p) {
    const PlotData::Series& s = data.series[static_cast<size_t>(p)];
    const unsigned color = PlotColor(static_cast<size_t>(p));
    const int top = p * panelHeight + kTop, bottom = (p + 1) * panelHeight - kBottom;
    const int left = kLeft, right = width - kRight;
    float v0 = 0, v1 = 1;
    const size_t n = std::min(s.values.size(), data.time.size());
    if (n > 0) {
      v0 = *std::min_element(s.values.begin(), s.values.begin() + static_cast<long>(n));
      v1 = *std::max_element(s.values.begin(), s.values.begin() + static_cast<long>(n));
    }
    // Widens the value range to whole steps: values from 3 to 17 give a step of 2 and an axis from
    // 2 to 18. A flat series is treated as a range of 1, and its axis keeps a height of at least
    // one step, so y() never divides by zero.
    const float vStep = NiceStep(v1 - v0 > 0 ? v1 - v0 : 1);
    v0 = std::floor(v0 / vStep) * vStep;
    v1 = std::max(std::ceil(v1 / vStep) * vStep, v0 + vStep);
    auto x = [&](float t) { return left + (t - t0) / (t1 - t0) * static_cast<float>(right - left); };
    // Pixel rows grow downwards, so v0 lands on the bottom edge and v1 on the top.
    auto y = [&](float v) { return bottom - (v - v0) / (v1 - v0) * static_cast<float>(bottom - top); };
    // Grid and ticks.
    for (float v = v0; v <= v1 + vStep * 0.01f; v += vStep) {
      const int yy = static_cast<int>(std::lround(y(v)));
      canvas.Rect(left, yy, right, yy, 0xe4e4e4);
      const std::string text = Label(v, vStep);
      canvas.Text(left - 6 - Canvas::TextWidth(text), yy - 3, text, 0x333333);
    }
    // Starts at the first multiple of the step inside the range: t0 = 0.3 with a step of 0.5
    // starts at 0.5. The extra hundredth of a step keeps the last tick despite rounding in the
    // repeated addition.
    for (float t = std::ceil(t0 / tStep) * tStep; t <= t1 + tStep * 0.01f; t += tStep) {
      const int xx = static_cast<int>(std::lround(x(t)));
      canvas.Rect(xx, top, xx, bottom, 0xe4e4e4);
      canvas.Rect(xx, bottom, xx, bottom + 4, 0x333333);
      const std::string text = Label(t, tStep);
      canvas.Text(xx - Canvas::TextWidth(text) / 2, bottom + 7, text, 0x333333);
    }
    canvas.Rect(left, top, left, bottom, 0x333333);
    canvas.Rect(left, bottom, right, bottom, 0x333333);
    canvas.Text(left, top - 14, s.name + (p + 1 == panels ? "   (time, s)" : ""), color);
    // Drawn last to lie over the grid. Each segment needs two samples, so a single one leaves no
    // trace.
    for (size_t i = 1; i < n; ++i)
      canvas.Line(x(data.time[i - 1]), y(s.values[i - 1]), x(data.time[i]), y(s.values[i]), color);
  }
  // Pixels() returns a reference to a member, which would be copied without the move.
  return std::move(canvas.Pixels());
}

bool WritePlotPng(const PlotData& data, const std::string& path) {
  if (data.series.empty() || data.time.empty()) {
    engine::log::Error("plot: nothing to draw into {}", path);
    return false;
  }
  const int height = kPanelHeight * static_cast<int>(data.series.size());
  const std::vector<unsigned char> pixels = DrawPlot(data, kWidth, height);
  // The last argument is the row stride in bytes; rows are packed without padding.
  if (!stbi_write_png(path.c_str(), kWidth, height, 3, pixels.data(), kWidth * 3)) {
    engine::log::Error("plot: cannot write {}", path);
    return false;
  }
  return true;
}

}  // namespace Zavrin
