// zavrin-trackgen <assets-dir>: writes the generated tracks (scenes and their meshes) into an assets
// folder. The output depends on nothing but this code: every run writes the same bytes.
#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include "trackgen/SceneParts.h"
#include "trackgen/TrackSet.h"
#include "trackgen/TrackWriter.h"

int main(int argc, char** argv) {
  CLI::App app{"Generates the race, drift, pursuit and free-roam scenes and their meshes"};
  std::string assets;
  app.add_option("assets-dir", assets, "the assets folder to write into")->required();
  CLI11_PARSE(app, argc, argv);

  const trackgen::TrackWriter writer(assets);
  {
    std::string error;
    if (!writer.WriteTexts(trackgen::SceneParts::SurfaceEffects(), error)) {
      fmt::print(stderr, "zavrin-trackgen: {}\n", error);
      return 1;
    }
  }
  for (const trackgen::GeneratedTrack& track : trackgen::TrackSet::All()) {
    std::string error = track.error;
    if (!error.empty() || !writer.Write(track, error)) {
      fmt::print(stderr, "zavrin-trackgen: {}\n", error);
      return 1;
    }
    size_t triangles = 0;
    for (const auto& m : track.meshes) triangles += m.TriangleCount();
    fmt::print("scenes/{}.json: {} meshes, {} triangles\n", track.name, track.meshes.size(), triangles);
  }
  return 0;
}
