// Where and how the window shows the machine's picture: a 4:3 rectangle at whole multiples of
// 640 x 480 where the window allows, and the row blending that stretches 350, 400 or 480 lines
// to its height.
#pragma once

#include <vector>

namespace shdial::display {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest 4:3 picture of whole multiples of 640 x 480 that fits the window (in a smaller
// window the largest 4:3 picture at all), centred.
PictureRect FitPicture(int window_width, int window_height);

// Picture row i shows source row `upper` blended with `lower` (weight/256 of it). The weights
// are those of multiplying the frame up by whole numbers to at least the picture's height and
// smoothing that down to it, so the lines stay evenly thick and sharp.
struct RowBlend {
  int upper = 0;
  int lower = 0;
  int weight = 0;  // of the lower row, 0..256
};
std::vector<RowBlend> RowBlends(int source_rows, int picture_rows);

}  // namespace shdial::display
