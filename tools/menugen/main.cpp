// zavrin-menugen <assets-dir>: writes the main menu and the car selection scenes. The car selection's
// figures come from driving each generated car on the test bench, so run it after zavrin-cargen.
#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include "bootstrap/GameSession.h"
#include "menugen/MenuScenes.h"

int main(int argc, char** argv) {
  CLI::App app{"Generates the main menu and the car selection scenes"};
  std::string assets, content;
  app.add_option("assets-dir", assets, "the assets folder to write into")->required();
  app.add_option(
      "--content", content,
      "the assets folder the settings and the cars to measure are read from (default: assets-dir)");
  CLI11_PARSE(app, argc, argv);
  if (content.empty()) content = assets;

  Zavrin::RegisterTypesAndLoadSettings(content);
  std::vector<menugen::ShowroomCar> cars = menugen::ShopCars();
  if (!menugen::MeasureCars(content, cars)) return 1;
  std::string error;
  if (!menugen::WriteMenuScenes(assets, cars, error)) {
    fmt::print(stderr, "zavrin-menugen: {}\n", error);
    return 1;
  }
  for (const auto& car : cars)
    fmt::print("{}: {}, {}\n", car.name, menugen::PriceText(car), menugen::FiguresText(car));
  return 0;
}
