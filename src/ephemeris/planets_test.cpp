#include "ephemeris/planets.h"

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/engine.h"
#include "ephemeris/fixed_text.h"

namespace shdial::ephemeris {
namespace {

TEST(PlanetsTest, TableAtJ2000FromTheComputeAllPass) {
  EphemerisState state;
  Initialize(state);
  SetInstantAndComputeAll(state, 2000, 1, 1, 12, 0, 0_r, 0_r, 0_r, 0_r, 0_r);
  struct Row {
    int body;
    const char *radius, *helio_longitude, *helio_latitude, *distance, *geo_longitude, *geo_latitude;
  };
  const Row rows[] = {
      {2, "0.72043", "182.537", "3.274", "1.13686", "241.543", "2.074"},
      {4, "1.39112", "358.066", "-1.449", "1.86697", "327.091", "-1.079"},
      {5, "4.96777", "36.271", "-1.175", "4.62398", "25.240", "-1.262"},
      {6, "9.14503", "45.919", "-2.311", "8.61145", "40.584", "-2.454"},
  };
  for (const Row& r : rows) {
    const int i = r.body;
    EXPECT_EQ(Fixed(state.Orbit.Radius[i], 5), r.radius) << i;
    EXPECT_EQ(Fixed(state.Helio.Longitude[i], 3), r.helio_longitude) << i;
    EXPECT_EQ(Fixed(state.Helio.Latitude[i], 3), r.helio_latitude) << i;
    EXPECT_EQ(Fixed(state.Distance[i], 5), r.distance) << i;
    EXPECT_EQ(Fixed(state.Geo.Longitude[i], 3), r.geo_longitude) << i;
    EXPECT_EQ(Fixed(state.Geo.Latitude[i], 3), r.geo_latitude) << i;
  }
  EXPECT_EQ(Fixed(state.Distance[kSun], 5), "0.98331");  // replaced after the distance step
}

TEST(PlanetsTest, SingleBodyPassAgreesWithComputeAll) {
  EphemerisState all;
  Initialize(all);
  SetInstantAndComputeAll(all, 1950, 6, 1, 3, 0, 0_r, 0_r, 0_r, 0_r, 0_r);
  EphemerisState one;
  Initialize(one);
  SelectBodies(one, {1, 1, 0, 1, 1, 1, 1, 1, 1, 0});
  ComputeInstant(one, 1950, 6, 1, 3, 0, 0_r, 0_r, 0_r, 0_r, 0_r);
  for (int i = 1; i <= PlanetCount; ++i) {
    EXPECT_EQ(one.Distance[i], all.Distance[i]) << i;
    EXPECT_EQ(one.Geo.Longitude[i], all.Geo.Longitude[i]) << i;
    EXPECT_EQ(one.Geo.Latitude[i], all.Geo.Latitude[i]) << i;
  }
}

}  // namespace
}  // namespace shdial::ephemeris
