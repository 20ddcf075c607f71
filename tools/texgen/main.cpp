// Draws the tiling ground and kerb pictures: zavrin-texgen <assets-dir> writes
// <assets-dir>/textures/ground/*.png. Same code, same bytes.
#include <CLI/CLI.hpp>
#include <string>

#include "engine/core/Log.h"
#include "texgen/SurfaceTextures.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the ground surfaces' pictures to <assets-dir>/textures/ground"};
  std::string assets;
  app.add_option("assets-dir", assets, "the assets folder (pictures go to its textures/ground/ folder)")
      ->required();
  // On bad arguments or a help request this macro returns from main with the parser's exit code,
  // so nothing is written.
  CLI11_PARSE(app, argc, argv);

  std::string error;
  if (!texgen::SurfaceTextures::WriteAll(assets, error)) {
    engine::log::Error("zavrin-texgen: {}", error);
    return 1;
  }
  // The list is built again just for its length, which equals the number of files written because
  // WriteAll succeeded.
  engine::log::Info("zavrin-texgen: {} pictures in {}/textures/ground",
                    texgen::SurfaceTextures::Recipes().size(), assets);
  return 0;
}
