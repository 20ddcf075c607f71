// Draws the HUD's and the touch panel's artwork: zavrin-uigen <assets-dir> writes
// <assets-dir>/textures/ui/*.png. Same code, same bytes.
#include <CLI/CLI.hpp>
#include <string>

#include "engine/core/Log.h"
#include "uigen/UiArt.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the UI artwork to <assets-dir>/textures/ui"};
  std::string assets;
  app.add_option("assets-dir", assets, "the assets folder (pictures go to its textures/ui/ folder)")
      ->required();
  CLI11_PARSE(app, argc, argv);

  const std::vector<uigen::Art> art = uigen::BuildUiArt();
  std::string error;
  if (!uigen::WriteUiArt(assets, art, error)) {
    engine::log::Error("zavrin-uigen: {}", error);
    return 1;
  }
  engine::log::Info("zavrin-uigen: {} pictures in {}/textures/ui", art.size(), assets);
  return 0;
}
