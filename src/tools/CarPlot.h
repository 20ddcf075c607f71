#pragma once
// Line plots of time series into a PNG, one panel per series, each in its own colour and with its own
// value axis; the time axis is shared. For the car test bench's traces and any CSV with a time column.
#include <string>
#include <vector>

namespace Zavrin {

struct PlotData {
  struct Series {
    std::string name;
    std::vector<float> values;  // one per time
  };
  std::vector<float> time;  // s
  std::vector<Series> series;
};

// Reads the `time` column and the named columns of a CSV file with a header line ('#' lines are
// skipped). False with the reason when the file cannot be read, a column is missing or a value is not
// a number.
bool ReadPlotCsv(const std::string& path, const std::vector<std::string>& columns, PlotData& out,
                 std::string& reason);

// Draws the plot as RGB pixels, row by row from the top: width x height x 3 bytes. Empty series (or no
// time) leave empty panels.
std::vector<unsigned char> DrawPlot(const PlotData& data, int width, int height);

// Draws and writes the PNG (1000 pixels wide, 220 per panel). False (logged) when it cannot be written
// or there is nothing to draw.
bool WritePlotPng(const PlotData& data, const std::string& path);

// The colour of the series at an index, as 0xRRGGBB.
unsigned PlotColor(size_t index);

}  // namespace Zavrin
