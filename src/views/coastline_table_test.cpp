#include "views/coastline_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace shdial {
namespace {

TEST(CoastlineTable, IsPolylinesInHundredthsOfADegree) {
  EXPECT_EQ(kCoastlineTable[0].pen_up, 1);
  int polylines = 0;
  for (const CoastlinePoint& p : kCoastlineTable) {
    ASSERT_LE(p.pen_up, 1);
    polylines += p.pen_up;
    EXPECT_GE(p.latitude, -9000);
    EXPECT_LE(p.latitude, 9000);
    EXPECT_GE(p.longitude, -18000);
    EXPECT_LE(p.longitude, 18000);
  }
  // Enough separate coasts for the continents and the larger islands.
  EXPECT_GT(polylines, 50);
}

// A step within a polyline never jumps across the map: the date line and the pole are no
// coastline and must have been cut out.
TEST(CoastlineTable, NoSegmentCrossesTheMap) {
  for (int i = 1; i < kCoastlinePointCount; ++i) {
    if (kCoastlineTable[i].pen_up) continue;
    EXPECT_LT(std::abs(kCoastlineTable[i].longitude - kCoastlineTable[i - 1].longitude), 6000)
        << "point " << i + 1;
  }
}

TEST(CoastlineTable, MatchesTheCommittedData) {
  std::ifstream csv(SHDIAL_COASTLINE_CSV);
  ASSERT_TRUE(csv.is_open());
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "latitude,longitude,pen_up");
  int i = 0;
  while (std::getline(csv, line)) {
    ASSERT_LT(i, kCoastlinePointCount);
    const CoastlinePoint& p = kCoastlineTable[i];
    EXPECT_EQ(line, std::to_string(p.latitude) + "," + std::to_string(p.longitude) + "," +
                        std::to_string(p.pen_up))
        << "point " << i + 1;
    ++i;
  }
  EXPECT_EQ(i, kCoastlinePointCount);
}

}  // namespace
}  // namespace shdial
