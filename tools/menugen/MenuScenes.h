#pragma once
// The main menu and the car selection as scene files. The car selection shows each car with its
// price from the shop's rules and its figures from the car test bench, measured when the scenes are
// generated so they always match the cars as they drive now.
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"

namespace menugen {

struct ShowroomCar {
  std::string name;          // e.g. "Hatchback"
  std::string templatePath;  // "templates/cars/<name>.json"
  int price = 0;             // 0 for a free car
  float zeroTo100 = 0;       // s, NaN when the bench run never reached 100 km/h
  float topSpeedKmh = 0;
};

// The eight cars in the shop's order (car 1 first), without figures.
std::vector<ShowroomCar> ShopCars();
// Drives each car on the test bench of the assets folder and fills in its figures; false (logged)
// when a car cannot be driven.
bool MeasureCars(const std::string& assetsRoot, std::vector<ShowroomCar>& cars);

// "0-100 km/h 12.6 s   Top speed 176 km/h" (a dash for a figure the car never reached).
std::string FiguresText(const ShowroomCar& car);
// "Free" or "900 points".
std::string PriceText(const ShowroomCar& car);

engine::Json MainMenuScene();
engine::Json CarSelectionScene(const std::vector<ShowroomCar>& cars);
// The template every mode scene instantiates: score, pause panel, respawn, back to the menu.
engine::Json GameMenuTemplate();

// Writes scenes/MainMenu.json, scenes/CarSelection.json and templates/ui/GameMenu.json into the
// assets folder.
bool WriteMenuScenes(const std::string& assetsRoot, const std::vector<ShowroomCar>& cars, std::string& error);

}  // namespace menugen
