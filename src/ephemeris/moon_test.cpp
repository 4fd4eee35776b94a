#include "ephemeris/moon.h"

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"

namespace shdial::ephemeris {
namespace {

std::string Fixed(Real x, int decimals) { return FormatReal(x, 0, static_cast<uint8_t>(decimals)); }

Real CenturiesOf(Real julian_day) { return (julian_day - 2415020_r) / 36525_r; }

TEST(MoonSeriesTest, WorkedExamples) {
  struct Case {
    Real julian_day;
    const char *longitude, *latitude;
  };
  const Case cases[] = {
      {2449674.78056_r, "55.589", "-0.988"},  // 1994 November 18, 06:44 UT: eclipse season
      {2451545.0_r, "223.321", "5.173"},
  };
  for (const Case& c : cases) {
    const MoonPosition moon = MoonSeries(CenturiesOf(c.julian_day));
    EXPECT_EQ(Fixed(moon.longitude, 3), c.longitude);
    EXPECT_EQ(Fixed(moon.latitude, 3), c.latitude);
  }
}

TEST(MoonSeriesTest, LongitudeIsNotReduced) {
  // Before the epoch the reduced mean arguments are negative, and so is the longitude.
  const MoonPosition before = MoonSeries(CenturiesOf(2400000.5_r));
  EXPECT_TRUE(before.longitude > -369_r && before.longitude < 9_r) << Fixed(before.longitude, 3);
  EXPECT_TRUE(Abs(before.latitude) < 5.4_r);
  for (Real t = 0.001_r; t < 4_r; t = t + 0.0137_r) {
    const MoonPosition after = MoonSeries(t);
    EXPECT_TRUE(after.longitude > -9_r && after.longitude < 369_r) << Fixed(t, 4);
  }
}

}  // namespace
}  // namespace shdial::ephemeris
