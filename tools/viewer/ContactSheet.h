#pragma once
// A contact sheet: equal-sized pictures laid out in a grid, each shrunk by averaging whole blocks of
// pixels, on a dark background with a gap between them.
#include <string>
#include <vector>

#include "engine/core/LoadResult.h"

namespace viewer {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // width x height x 3, top row first
};

// Reads a PNG as RGB, or says why it cannot.
engine::LoadResult<Picture> ReadPicture(const std::string& path);

// The pictures shrunk by `shrink` (1, 2, 3, ...) into `columns` columns. Pictures of other sizes than
// the first are left out, named in `skipped`.
Picture ComposeSheet(const std::vector<Picture>& pictures, int columns, int shrink,
                     std::vector<int>* skipped);

bool WritePicture(const Picture& picture, const std::string& path);

}  // namespace viewer
