#include "ephemeris/engine.h"

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/fixed_text.h"

namespace shdial::ephemeris {
namespace {

TEST(EngineTest, InitializeComputesEveryBodyForTheFirstInstantAndSelectsNone) {
  EphemerisState state;
  EXPECT_EQ(state.BodyNames[kSun], "Erde");
  Initialize(state);
  // 1900, month 0, day 0 is 1899 November 30, 0h, plus the 0.4 s of every instant.
  const Real past_midnight = state.JulianDayLocal - 2414988.5_r;
  EXPECT_TRUE(past_midnight > 0_r && past_midnight < 0.00001_r);
  EXPECT_EQ(state.Instant.LocalLongDateText, "30.November 1899");
  EXPECT_EQ(state.Instant.LocalTimeText, "00:00:00");
  EXPECT_EQ(state.Elements.Anomaly1[3], 35640_r);
  for (int i = 1; i <= PlanetCount + 1; ++i) {
    EXPECT_FALSE(state.Selected[i]) << i;
    EXPECT_NE(state.Geo.Longitude[i], 0_r) << i;
    EXPECT_NE(state.Equatorial.RightAscension[i], 0_r) << i;
  }
  EXPECT_EQ(state.BodyNames[kSun], "Sonne");
  EXPECT_EQ(state.BodyNames[kMoon], "Mond");
  EXPECT_EQ(state.Distance[kSun], state.Orbit.Radius[kSun]);
}

TEST(EngineTest, SelectBodiesTakesOnlyFlagsOfExactlyOneAndNeverTheSun) {
  EphemerisState state;
  SelectBodies(state, {1, 2, 1, 0, 255, 0, 0, 0, 0, 1});
  EXPECT_TRUE(state.Selected[1]);
  EXPECT_FALSE(state.Selected[2]);
  EXPECT_FALSE(state.Selected[3]);
  EXPECT_FALSE(state.Selected[5]);
  EXPECT_TRUE(state.Selected[10]);
  SelectBodies(state, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(state.Selected[1]);
  EXPECT_FALSE(state.Selected[10]);
}

TEST(EngineTest, UnselectedBodiesKeepTheirLastResults) {
  EphemerisState state;
  Initialize(state);
  SelectBodies(state, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  const Real moon_before = state.Geo.Longitude[kMoon];
  const Real mars_before = state.Geo.Longitude[4];
  const Real sun_before = state.Geo.Longitude[kSun];
  ComputeInstant(state, 2000, 1, 21, 4, 44, 0_r, 0_r, 0_r, 0_r, 0_r);
  EXPECT_EQ(state.Geo.Longitude[kMoon], moon_before);
  EXPECT_EQ(state.Geo.Longitude[4], mars_before);
  EXPECT_NE(state.Geo.Longitude[kSun], sun_before);  // the Sun is always fresh
  EXPECT_EQ(state.Instant.LocalLongDateText, "21.Januar 2000");

  SelectBodies(state, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  ComputeInstant(state, 2000, 1, 21, 4, 44, 0_r, 0_r, 0_r, 0_r, 0_r);
  EXPECT_EQ(state.Geo.Longitude[4], mars_before);
  // 2000 January 21 is a total eclipse: the Moon stands opposite the Sun.
  const Real elongation = state.Geo.Longitude[kMoon] - state.Geo.Longitude[kSun];
  EXPECT_EQ(Fixed(Abs(elongation), 0), "180");
  EXPECT_TRUE(Abs(state.Geo.Latitude[kMoon]) < 0.5_r);
}

TEST(EngineTest, TheProgramHasOneRecord) { EXPECT_EQ(&Ephemeris(), &Ephemeris()); }

}  // namespace
}  // namespace shdial::ephemeris
