#include "ephemeris/orbit.h"

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/engine.h"
#include "ephemeris/fixed_text.h"

namespace shdial::ephemeris {
namespace {

class SunTest : public ::testing::Test {
 protected:
  void SetUp() override { Initialize(state_); }
  // UT date and time at Greenwich.
  void At(int16_t year, int16_t month, int16_t day, int16_t hour) {
    ComputeInstant(state_, year, month, day, hour, 0, 0_r, 0_r, 0_r, 0_r, 0_r);
  }
  EphemerisState state_;
};

TEST_F(SunTest, AtJ2000) {
  At(2000, 1, 1, 12);  // JD 2451545.0
  EXPECT_EQ(Fixed(state_.Instant.DaysSince1900, 2), "36525.00");
  EXPECT_EQ(Fixed(state_.Geo.Longitude[kSun], 2), "280.38");
  EXPECT_EQ(Fixed(state_.Distance[kSun], 5), "0.98331");
  EXPECT_EQ(state_.Geo.Latitude[kSun], 0_r);
  EXPECT_EQ(state_.BodyNames[kSun], "Sonne");
}

TEST_F(SunTest, AtTheEpochOf1900) {
  At(1899, 12, 31, 12);  // JD 2415020.0: d = 0, T = 0
  EXPECT_EQ(Fixed(state_.Orbit.MeanAnomaly[kSun], 4), "358.4758");
  EXPECT_EQ(Fixed(state_.Geo.Longitude[kSun], 2), "279.64");
  EXPECT_EQ(state_.Geo.Latitude[kSun], 0_r);
}

TEST_F(SunTest, BeforeTheEpochTheMeanAnomalyIsNegativeAndKeplerStillHolds) {
  At(1800, 1, 1, 0);
  const Real mean = state_.Orbit.MeanAnomaly[kSun];
  EXPECT_TRUE(mean < 0_r && mean > -360_r);
  // The Sun's longitude at the start of a year is always near 280 degrees.
  EXPECT_EQ(Fixed(state_.Geo.Longitude[kSun], 0), "280");
  EXPECT_TRUE(state_.Geo.Longitude[kSun] > 0_r && state_.Geo.Longitude[kSun] <= 360_r);
  // Half a year later it stands on the other side.
  At(1800, 7, 2, 0);
  EXPECT_EQ(Fixed(state_.Geo.Longitude[kSun], 0), "100");
  EXPECT_EQ(state_.Geo.Latitude[kSun], 0_r);
}

TEST_F(SunTest, MercurysEccentricOrbitConverges) {
  // e = 0.2056: Kepler's rounds must still end and land on the orbit between perihelion and
  // aphelion distance.
  SetInstantAndComputeAll(state_, 2000, 1, 1, 12, 0, 0_r, 0_r, 0_r, 0_r, 0_r);
  const Real r = state_.Orbit.Radius[1];
  EXPECT_TRUE(r > 0.307_r && r < 0.467_r);
  EXPECT_TRUE(state_.Helio.Longitude[1] > 0_r && state_.Helio.Longitude[1] <= 360_r);
}

}  // namespace
}  // namespace shdial::ephemeris
