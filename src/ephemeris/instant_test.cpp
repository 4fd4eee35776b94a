#include "ephemeris/instant.h"

#include <gtest/gtest.h>

#include "ephemeris/calendar.h"
#include "ephemeris/fixed_text.h"

namespace shdial::ephemeris {
namespace {

TEST(SetInstantTest, WorkedExampleTimeArgumentsSiderealTimeAndTexts) {
  EphemerisState state;
  // 1994 November 18, 07:44 local, one hour east of Greenwich, at 8.5 E, 47.4 N.
  SetInstant(state, 1994, 11, 18, 7, 44, 0_r, -8.5_r, 47.4_r, 0_r, 1_r);
  EXPECT_EQ(Fixed(state.Instant.Centuries, 6), "0.948796");
  EXPECT_EQ(Fixed(state.Instant.SiderealHours, 5), "11.10558");
  EXPECT_EQ(Fixed(state.JulianDayUT, 5), "2449674.78056");
  EXPECT_EQ(Fixed(state.JulianDayMidnight, 1), "2449674.5");
  EXPECT_EQ(Fixed(state.Instant.DaysSince1900, 5), "34654.78056");
  EXPECT_EQ(state.Instant.SiteLongitude, -8.5_r);
  EXPECT_EQ(state.Instant.SiteLatitude, 47.4_r);
  EXPECT_EQ(state.Instant.UtTimeText, "06:44:00");
  EXPECT_EQ(state.Instant.LocalTimeText, "07:44:00");
  EXPECT_EQ(state.Instant.LocalLongDateText, "18.November 1994");
}

TEST(SetInstantTest, NormalisesTheLocalDateAndKeepsSecondsBelowSixty) {
  EphemerisState state;
  SetInstant(state, 1995, 2, 28, 23, 75, 59.3_r, 0_r, 0_r, 0_r, -2_r);
  EXPECT_EQ(state.Instant.LocalLongDateText, "1.M\x84rz 1995");
  EXPECT_EQ(state.Instant.LocalTimeText, "00:15:59");  // 59.7 s is truncated, never 60
  EXPECT_EQ(state.Instant.UtTimeText, "02:15:59");
  SetInstant(state, 2300, 9, 30, 3, 7, 9_r, 0_r, 0_r, 0_r, 0_r);
  EXPECT_EQ(state.Instant.LocalLongDateText, "30.September 2300");  // the longest, 17
  EXPECT_EQ(state.Instant.UtTimeText, "03:07:09");
}

TEST(SiderealTimeTest, LocalTimeBeforeMidnightUtBelongsToThePreviousUtDate) {
  EphemerisState state;
  // 00:30 local with zone 1 is 23:30 UT of the day before.
  const Real shifted = SiderealTime(state, 1994, 11, 18, 0, 30, 0_r, 0_r, 1_r, -8.5_r);
  EXPECT_EQ(Fixed(state.JulianDayMidnight, 1), "2449673.5");
  const Real plain = SiderealTime(state, 1994, 11, 17, 23, 30, 0_r, 0_r, 0_r, -8.5_r);
  EXPECT_EQ(Fixed(shifted, 9), Fixed(plain, 9));
  // Across a month boundary: 1994 December 1, 00:30 local is November 30, 23:30 UT.
  const Real first = SiderealTime(state, 1994, 12, 1, 0, 30, 0_r, 0_r, 1_r, 0_r);
  EXPECT_EQ(Fixed(state.JulianDayMidnight, 1), "2449686.5");
  EXPECT_EQ(Fixed(first, 9),
            Fixed(SiderealTime(state, 1994, 11, 30, 23, 30, 0_r, 0_r, 0_r, 0_r), 9));
}

// The sidereal time's own Gregorian day count at 0h UT and the calendar's Julian day agree on
// every Gregorian date: across January and February (months 13 and 14 of the year before), the
// leap days of the century years and month 0 (December of the year before).
TEST(SiderealTimeTest, MidnightAgreesWithTheCalendarsJulianDay) {
  const struct {
    int16_t year, month, day;
  } cases[] = {{1583, 1, 1},  {1600, 2, 29}, {1700, 3, 1},  {1899, 12, 31}, {1900, 2, 28},
               {1900, 3, 1},  {2000, 1, 1},  {2000, 2, 29}, {2000, 0, 15},  {2024, 12, 31},
               {2100, 2, 28}, {2100, 3, 1},  {2400, 2, 29}, {1600, 3, 1},   {2000, 3, 1}};
  for (const auto& c : cases) {
    EphemerisState state;
    SiderealTime(state, c.year, c.month, c.day, 12, 0, 0_r, 0_r, 0_r, 0_r);
    EXPECT_EQ(state.JulianDayMidnight, DateToJulianDay(c.year, c.month, c.day, 0, 0, 0_r))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(SiderealTimeTest, AlwaysWithinZeroToTwentyFour) {
  EphemerisState state;
  for (int minute = 0; minute < 1440; ++minute) {
    const auto at = [&](Real longitude) {
      return SiderealTime(state, 2000, 1, 1, 0, static_cast<int16_t>(minute), 0_r, 0_r, 0_r,
                          longitude);
    };
    for (Real longitude = -180_r; longitude <= 180_r; longitude = longitude + 45_r) {
      const Real s = at(longitude);
      EXPECT_TRUE(s >= 0_r && s < 24_r) << minute;
    }
    // Longitudes that bring the local time to within rounding of 0h: a tiny negative value
    // plus 24 can round to 24 itself, which must end as 0.
    const Real greenwich = at(0_r);
    for (int k = -3; k <= 3; ++k) {
      for (const Real step : {1e-16_r, 1e-12_r}) {
        const Real s = at(15_r * greenwich * (1_r + Real(k) * step));
        EXPECT_TRUE(s >= 0_r && s < 24_r) << minute << " " << k << " " << FormatReal(s, 0, 11);
      }
    }
  }
}

}  // namespace
}  // namespace shdial::ephemeris
