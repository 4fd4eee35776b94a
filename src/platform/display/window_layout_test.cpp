#include "platform/display/window_layout.h"

#include <gtest/gtest.h>

#include <map>

namespace shdial::display {
namespace {

TEST(WindowLayoutTest, PictureIsFourToThreeAtWholeScales) {
  struct Case {
    int w, h;
    PictureRect picture;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1600, 1200, {160, 120, 1280, 960}},  // not 1600 x 1200: the scale stays whole
      {1920, 1080, {320, 60, 1280, 960}},
      {3840, 2160, {640, 120, 2560, 1920}},
      {700, 500, {30, 10, 640, 480}},
      {400, 600, {0, 150, 400, 300}},  // smaller than 640 x 480: the largest 4:3 that fits
      {600, 300, {100, 0, 400, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitPicture(c.w, c.h), c.picture) << c.w << "x" << c.h;
}

TEST(WindowLayoutTest, StretchedLinesStayEvenAndInOrder) {
  for (const int source : {350, 400, 480}) {
    for (const int picture : {480, 960, 1440}) {
      const std::vector<RowBlend> blends = RowBlends(source, picture);
      ASSERT_EQ(static_cast<int>(blends.size()), picture);
      EXPECT_EQ(blends.front().upper, 0);
      EXPECT_EQ(blends.back().upper, source - 1);
      // Every source line shows, in order, and as (nearly) the same number of picture rows.
      std::map<int, int> solid;  // source row -> picture rows that show it alone
      int previous = 0;
      for (const RowBlend& b : blends) {
        EXPECT_GE(b.upper, previous);
        EXPECT_LE(b.lower - b.upper, 1);
        EXPECT_GE(b.weight, 0);
        EXPECT_LE(b.weight, 256);
        if (b.weight == 0) ++solid[b.upper];
        previous = b.upper;
      }
      const double per_line = static_cast<double>(picture) / source;
      for (int row = 0; row < source; ++row) {
        EXPECT_GE(solid[row], static_cast<int>(per_line) - 1) << source << "->" << picture;
        EXPECT_LE(solid[row], static_cast<int>(per_line) + 1) << source << "->" << picture;
      }
    }
  }
}

}  // namespace
}  // namespace shdial::display
