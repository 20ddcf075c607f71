/*
 * Turns PNG shots into one grid picture and writes it back as a PNG. ReadPicture yields tightly
 * packed RGB, ComposeSheet averages and places those pixels, and WritePicture encodes the result.
 * The functions share no state. A Picture without a size is how ComposeSheet answers input it
 * cannot lay out, and WritePicture refuses it.
 */
#include "viewer/ContactSheet.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "engine/render/PngDecoder.h"

namespace viewer {

namespace {
constexpr int kGap = 8;
constexpr unsigned char kBackground = 24;
}  // namespace

engine::LoadResult<Picture> ReadPicture(const std::string& path) {
  engine::LoadResult<engine::PngImage> image = engine::ReadPngFile(path);
  if (!image) return engine::LoadResult<Picture>::Fail(image.Error());
  Picture out;
  out.width = image->width;
  out.height = image->height;
  // Four bytes per pixel become three: a 2 x 2 image has 16 bytes here and 12 in the result. Alpha
  // is dropped without blending.
  out.rgb.resize(image->rgba.size() / 4 * 3);
  for (size_t i = 0, n = image->rgba.size() / 4; i < n; ++i)
    for (size_t c = 0; c < 3; ++c) out.rgb[i * 3 + c] = image->rgba[i * 4 + c];
  return engine::LoadResult<Picture>::Ok(std::move(out));
}

Picture ComposeSheet(const std::vector<Picture>& pictures, int columns, int shrink,
                     std::vector<int>* skipped) {
  Picture sheet;
  if (pictures.empty() || columns < 1 || shrink < 1) return sheet;
  const int tileW = pictures[0].width / shrink, tileH = pictures[0].height / shrink;
  std::vector<int> used;
  for (int i = 0; i < static_cast<int>(pictures.size()); ++i) {
    const Picture& p = pictures[i];
    const bool fits = p.width == pictures[0].width && p.height == pictures[0].height &&
                      p.rgb.size() == static_cast<size_t>(p.width) * p.height * 3;
    if (fits)
      used.push_back(i);
    else if (skipped)
      skipped->push_back(i);
  }
  // Tiles are numbered over the used pictures, so one left out leaves no hole. Five 960 x 600
  // pictures at 4 columns and shrink 2 give 480 x 300 tiles in 2 rows, and a sheet of 1960 x 624.
  const int count = static_cast<int>(used.size());
  const int cols = std::min(columns, count);
  const int rows = (count + cols - 1) / cols;
  sheet.width = cols * tileW + (cols + 1) * kGap;
  sheet.height = rows * tileH + (rows + 1) * kGap;
  sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, kBackground);
  const int area = shrink * shrink;
  for (int n = 0; n < count; ++n) {
    const Picture& p = pictures[used[n]];
    const int ox = kGap + (n % cols) * (tileW + kGap), oy = kGap + (n / cols) * (tileH + kGap);
    for (int y = 0; y < tileH; ++y)
      for (int x = 0; x < tileW; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < shrink; ++dy)
            for (int dx = 0; dx < shrink; ++dx)
              sum += p.rgb[(static_cast<size_t>(y * shrink + dy) * p.width + (x * shrink + dx)) * 3 + c];
          sheet.rgb[(static_cast<size_t>(oy + y) * sheet.width + (ox + x)) * 3 + c] =
              static_cast<unsigned char>((sum + area / 2) / area);
        }
  }
  return sheet;
}

bool WritePicture(const Picture& picture, const std::string& path) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  return stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                        picture.width * 3) != 0;
}

}  // namespace viewer
