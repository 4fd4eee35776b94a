#include "ephemeris/calendar.h"

#include <gtest/gtest.h>

#include <vector>

#include "ephemeris/fixed_text.h"
#include "pc/real.h"

namespace shdial::ephemeris {
namespace {

struct DateCase {
  int16_t year, month, day, hour, minute;
  Real second;
  const char* julian_day;  // to 5 decimals
};

TEST(DateToJulianDayTest, BothCalendarsAndTheSwitchOf1582) {
  const DateCase cases[] = {
      {2000, 1, 1, 12, 0, 0_r, "2451545.00000"},
      {1957, 10, 4, 19, 26, 24_r, "2436116.31000"},
      {1899, 12, 31, 12, 0, 0_r, "2415020.00000"},
      {1582, 10, 4, 0, 0, 0_r, "2299159.50000"},   // last Julian date in use
      {1582, 10, 15, 0, 0, 0_r, "2299160.50000"},  // first Gregorian date in use
      {1582, 10, 10, 0, 0, 0_r, "2299165.50000"},  // still counted Julian
      {1582, 10, 11, 0, 0, 0_r, "2299156.50000"},  // already counted Gregorian
      {-4712, 1, 1, 12, 0, 0_r, "0.00000"},        // the epoch, through the y < 0 branch
      {2000, 1, 1, 12, 90, 0_r, "2451545.06250"},  // minute 90 is an hour and a half
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(Fixed(DateToJulianDay(c.year, c.month, c.day, c.hour, c.minute, c.second), 5),
              c.julian_day)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

struct BackCase {
  Real julian_day;
  int16_t year, month, day, hour, minute, second;
};

TEST(JulianDayToDateTest, NormalisedDateAndTime) {
  const BackCase cases[] = {
      {2299159.5_r, 1582, 10, 4, 0, 0, 0},  {2299160.5_r, 1582, 10, 15, 0, 0, 0},
      {2299165.5_r, 1582, 10, 20, 0, 0, 0}, {2299156.5_r, 1582, 10, 1, 0, 0, 0},
      {2451545.5_r, 2000, 1, 2, 0, 0, 0},   {2451545.7_r, 2000, 1, 2, 4, 48, 0},
      {2451545.0_r, 2000, 1, 1, 12, 0, 0},  {2436116.31_r, 1957, 10, 4, 19, 26, 24},
      {0_r, -4712, 1, 1, 12, 0, 0},         {2451544.49999_r, 1999, 12, 31, 23, 59, 59},
      {2451603.5_r, 2000, 2, 29, 0, 0, 0},
  };
  for (const BackCase& c : cases) {
    const CalendarDate d = JulianDayToDate(c.julian_day);
    EXPECT_EQ(d.year, c.year) << Fixed(c.julian_day, 5);
    EXPECT_EQ(d.month, c.month) << Fixed(c.julian_day, 5);
    EXPECT_EQ(d.day, c.day) << Fixed(c.julian_day, 5);
    EXPECT_EQ(d.hour, c.hour) << Fixed(c.julian_day, 5);
    EXPECT_EQ(d.minute, c.minute) << Fixed(c.julian_day, 5);
    EXPECT_EQ(Trunc(d.second), c.second) << Fixed(c.julian_day, 5);
  }
}

TEST(JulianDayToDateTest, TheLastHalfMillisecondBeforeMidnightStaysOnItsDay) {
  // 86 microseconds before 2000 January 2, 0h: either still January 1 at 23:59:59, or (where the
  // real cannot hold the difference) January 2 at 0h; never 0h of January 1.
  const CalendarDate d = JulianDayToDate(2451545.499999999_r);
  const bool late_on_the_first = d.day == 1 && d.hour == 23 && d.minute == 59;
  const bool start_of_the_second = d.day == 2 && d.hour == 0 && d.minute == 0;
  EXPECT_TRUE(late_on_the_first || start_of_the_second)
      << d.day << " " << d.hour << ":" << d.minute;
}

TEST(JulianDayToDateTest, MonthZeroDayZeroIsTheLastDayOfTheMonthBefore) {
  const CalendarDate d = JulianDayToDate(DateToJulianDay(1900, 0, 0, 0, 0, 0_r));
  EXPECT_EQ(d.year, 1899);
  EXPECT_EQ(d.month, 11);
  EXPECT_EQ(d.day, 30);
}

TEST(CalendarTextTest, PaddedNumberFormatRealAndMonthNames) {
  EXPECT_EQ(PaddedNumber(7, true), "07");
  EXPECT_EQ(PaddedNumber(12, true), "12");
  EXPECT_EQ(PaddedNumber(7, false), "7");
  EXPECT_EQ(PaddedNumber(0, true), "00");
  EXPECT_EQ(FormatReal(5_r, 3, 0), "  5");
  EXPECT_EQ(FormatReal(-47.4_r, 2, 0), "-47");
  EXPECT_EQ(FormatReal(119.047_r, 2, 0), "119");
  EXPECT_EQ(MonthNames[1], "Januar");
  EXPECT_EQ(MonthNames[3], "M\x84rz");
  EXPECT_EQ(MonthNames[12], "Dezember");
}

// Without decimals FormatReal takes a short way; its text must be the general conversion's.
TEST(CalendarTextTest, FormatRealWithoutDecimalsWritesWhatTheGeneralConversionWrites) {
  std::vector<Real> values;
  for (int i = -4000; i <= 4000; ++i) values.push_back(Real(i) / 8_r);  // wholes, halves, eighths
  for (const Real v : {0.49999999_r, -0.49999999_r, 0.5_r, -0.5_r, -0.4_r, 2.5_r, -2.5_r,
                       59.99999999_r, 32767_r, -32768_r, 999999999_r, 999999999.5_r, -999999999.4_r,
                       1000000000_r, -1000000000.5_r, 123456789012_r, 1e-30_r}) {
    values.push_back(v);
  }
  for (const Real v : values) {
    for (const uint8_t width : {0, 1, 2, 3, 12}) {
      ASSERT_EQ(FormatReal(v, width, 0), RealToText(v, width, 0)) << RealToText(v, 0, 8);
    }
  }
}

}  // namespace
}  // namespace shdial::ephemeris
