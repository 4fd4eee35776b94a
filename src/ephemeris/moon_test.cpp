#include "ephemeris/moon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "ephemeris/calendar.h"
#include "ephemeris/fixed_text.h"

namespace shdial::ephemeris {
namespace {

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

#if SHDIAL_SOFT_REAL
// The sum without its trivial products against all four products added in turn, bit for bit:
// every multiple a term takes (-4 to 4), over arguments of both signs, zero, tiny and huge.
TEST(MoonSeriesTest, WholeMultipleSumIsThePlainSumBitForBit) {
  const Real values[] = {0_r, 350.737486_r, -11.250889_r, 1e-30_r, -4.5e30_r, 0.1_r, 359.99999_r};
  int checked = 0;
  for (int code = 0; code < 9 * 9 * 9 * 9; code += 7) {
    int rest = code;
    int8_t k[4];
    for (int8_t& ki : k) {
      ki = static_cast<int8_t>(rest % 9 - 4);
      rest /= 9;
    }
    for (std::size_t v = 0; v < std::size(values); ++v) {
      const Real x[4] = {values[v], values[(v + 1) % std::size(values)],
                         values[(v + 3) % std::size(values)], values[(v + 5) % std::size(values)]};
      const Real plain =
          Real(k[0]) * x[0] + Real(k[1]) * x[1] + Real(k[2]) * x[2] + Real(k[3]) * x[3];
      const Real skipped = WholeMultipleSum(k, x);
      ASSERT_EQ(std::memcmp(&plain, &skipped, sizeof(Real)), 0)
          << int{k[0]} << " " << int{k[1]} << " " << int{k[2]} << " " << int{k[3]} << " at " << v;
      ++checked;
    }
  }
  EXPECT_GT(checked, 4000);
}
#endif

}  // namespace
}  // namespace shdial::ephemeris
