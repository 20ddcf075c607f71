// zavrin-cargen: regenerates the cars' meshes, parts lists, templates and materials from their
// parameter files (tools/cargen/cars) and tuning files (tools/cargen/tuning).
//   zavrin-cargen <assets-dir> [--car <Id>] [--cars <dir>] [--tuning <dir>] [--defaults <template>]
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "cargen/CarGenerator.h"

// Reads the command line, fills in whichever paths were not given from the assets folder, and
// hands the whole job to a single GenerateAll call. That call fills a list of reports and an error
// text. The reports are printed first, then the error decides the exit code: 0 on success, 1 on
// failure.
int main(int argc, char** argv) {
  CLI::App app{"Generates the cars: meshes, parts lists, templates and materials"};
  std::string assets, car, cars, tuning, defaults;
  app.add_option("assets-dir", assets, "the assets folder to write into")->required();
  app.add_option("--car", car, "only this car id");
  app.add_option("--cars", cars, "parameter files (default <assets-dir>/../tools/cargen/cars)");
  app.add_option("--tuning", tuning, "tuning files (default <assets-dir>/../tools/cargen/tuning)");
  app.add_option(
      "--defaults", defaults,
      "template whose designer values are the defaults (default <assets-dir>/templates/TestCar.json)");
  // Returns from main here on a bad command line or on --help, so nothing below runs without an
  // assets folder.
  CLI11_PARSE(app, argc, argv);

  const std::filesystem::path root = assets;
  // Normalised as text only, without looking at the disk: "game/assets" gives
  // "game/tools/cargen/cars".
  if (cars.empty()) cars = (root / "../tools/cargen/cars").lexically_normal().string();
  if (tuning.empty()) tuning = (root / "../tools/cargen/tuning").lexically_normal().string();
  if (defaults.empty()) defaults = (root / "templates/TestCar.json").string();

  cargen::CarGenerator generator(assets);
  std::vector<cargen::CarReport> reports;
  std::string error;
  const bool ok = generator.GenerateAll(cars, tuning, defaults, car, reports, error);
  // Printed before `ok` is looked at, so reports filled in before a failure still show.
  for (const cargen::CarReport& r : reports) {
    const std::string shell = r.shellVertices > 0 ? fmt::format("shell {} vertices, ", r.shellVertices) : "";
    fmt::print("{}: {}{} vertices in all, {} files, {:.2f} MB\n", r.id, shell, r.totalVertices, r.files,
               static_cast<double>(r.bytes) / (1024.0 * 1024.0));
  }
  if (!ok) {
    fmt::print(stderr, "zavrin-cargen: {}\n", error);
    return 1;
  }
  return 0;
}
