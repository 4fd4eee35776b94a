#include "ephemeris/transforms.h"

#include <gtest/gtest.h>

#include "ephemeris/angles.h"
#include "ephemeris/calendar.h"
#include "ephemeris/engine.h"
#include "ephemeris/fixed_text.h"

namespace shdial::ephemeris {
namespace {

TEST(TransformsTest, WorkedExampleSunAndMoonForTheObserver) {
  EphemerisState state;
  Initialize(state);
  SelectBodies(state, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  ComputeInstant(state, 1994, 11, 18, 7, 44, 0_r, -8.5_r, 47.4_r, 0_r, 1_r);
  struct Row {
    int body;
    const char *ra, *dec;
    int16_t ra_h, ra_m, ra_s, dec_d, dec_m, dec_s;
    const char *azimuth, *altitude;
  };
  const Row rows[] = {
      {kSun, "15.5579", "-19.1733", 15, 33, 28, 19, 10, 24, "299.762", "0.588"},
      {kMoon, "3.5670", "18.1881", 3, 34, 1, 18, 11, 17, "119.047", "-1.278"},
  };
  const EquatorialBlock& eq = state.Equatorial;
  const HorizontalBlock& hz = state.Horizontal;
  for (const Row& r : rows) {
    const int i = r.body;
    EXPECT_EQ(Fixed(eq.RightAscension[i], 4), r.ra) << i;
    EXPECT_EQ(Fixed(eq.Declination[i], 4), r.dec) << i;
    EXPECT_EQ(eq.RaHours[i], r.ra_h) << i;
    EXPECT_EQ(eq.RaMinutes[i], r.ra_m) << i;
    EXPECT_EQ(eq.RaSeconds[i], r.ra_s) << i;
    EXPECT_EQ(eq.DecDegrees[i], r.dec_d) << i;
    EXPECT_EQ(eq.DecMinutes[i], r.dec_m) << i;
    EXPECT_EQ(eq.DecSeconds[i], r.dec_s) << i;
    EXPECT_EQ(Fixed(hz.Azimuth[i], 3), r.azimuth) << i;
    EXPECT_EQ(Fixed(hz.Altitude[i], 3), r.altitude) << i;
    // The splits of the horizontal coordinates agree with the values.
    const Dms az = DegreesToDms(hz.Azimuth[i]);
    EXPECT_EQ(hz.AzDegrees[i], az.degrees) << i;
    EXPECT_EQ(hz.AzMinutes[i], az.minutes) << i;
    EXPECT_EQ(hz.AzSeconds[i], az.seconds) << i;
    const Dms alt = DegreesToDms(hz.Altitude[i]);
    EXPECT_EQ(hz.AltDegrees[i], alt.degrees) << i;
    EXPECT_EQ(hz.AltMinutes[i], alt.minutes) << i;
    EXPECT_EQ(hz.AltSeconds[i], alt.seconds) << i;
  }
  // The Moon has just set, so its altitude split is of the absolute value.
  EXPECT_EQ(hz.AltDegrees[kMoon], 1);
  EXPECT_EQ(hz.AltMinutes[kMoon], 16);
}

TEST(TransformsTest, AzimuthCountsFromSouthThroughWest) {
  EphemerisState state;
  state.Instant.SiteLatitude = 47.4_r;
  state.Instant.SiderealHours = 5_r;
  struct Case {
    Real hours_east_of_meridian;  // right ascension minus sidereal time
    Real declination;
    const char* azimuth;
  };
  const Case cases[] = {
      {0_r, 10_r, "0.000"},  // on the meridian south of the zenith: exactly 0
      {-6_r, 0_r, "90"},     // the celestial equator six hours west sets due west
      {6_r, 0_r, "270"},
      {12_r, 80_r, "180"},  // below the pole: north
  };
  for (const Case& c : cases) {
    state.Equatorial.RightAscension[1] = 5_r + c.hours_east_of_meridian;
    state.Equatorial.Declination[1] = c.declination;
    EquatorialToHorizontal(state, 1);
    const int decimals = c.declination == 10_r ? 3 : 0;
    EXPECT_EQ(Fixed(state.Horizontal.Azimuth[1], decimals), c.azimuth);
  }
  state.Equatorial.RightAscension[1] = 5_r;
  state.Equatorial.Declination[1] = 10_r;
  EquatorialToHorizontal(state, 1);
  EXPECT_EQ(state.Horizontal.Azimuth[1], 0_r);
  EXPECT_EQ(Fixed(state.Horizontal.Altitude[1], 4), "52.6000");
}

}  // namespace
}  // namespace shdial::ephemeris
