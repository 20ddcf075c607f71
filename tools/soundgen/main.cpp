// Generates every sound of the game from code: zavrin-soundgen <assets-dir> writes
// <assets-dir>/sounds/**.wav and the index <assets-dir>/sounds/sounds.json. Same code, same bytes.
#include <CLI/CLI.hpp>
#include <cstdint>

#include "engine/core/Log.h"
#include "soundgen/SoundLibrary.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the game's synthesised sounds to <assets-dir>/sounds"};
  std::string assets;
  app.add_option("assets-dir", assets, "the assets folder (sounds go to its sounds/ folder)")->required();
  CLI11_PARSE(app, argc, argv);

  const std::vector<soundgen::SoundClip> clips = soundgen::SoundLibrary::Build();
  if (!soundgen::SoundLibrary::Write(assets, clips)) return 1;
  uint64_t bytes = 0;
  for (const soundgen::SoundClip& c : clips) bytes += 44 + c.samples.size() * 2;
  engine::log::Info("zavrin-soundgen: {} clips, {:.1f} MB in {}/sounds", clips.size(), bytes / 1.0e6, assets);
  return 0;
}
