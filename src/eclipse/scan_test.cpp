#include "eclipse/scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "ephemeris/calendar.h"

namespace shdial {
namespace {

struct Found {
  const char* instant;  // Julian day of greatest eclipse, 4 decimals
  const char* text;
};

struct YearCase {
  int16_t year;
  std::vector<Found> entries;
};

TEST(ScanYearTest, InstantsAndTextsOfKnownYears) {
  const YearCase cases[] = {
      {1996,
       {{"2450177.5087", "Shadowdial of April 4.       1996  00:12 UTC"},
        {"2450353.6220", "Shadowdial of September 27.  1996  02:55 UTC"}}},
      // Ends with the eclipse of the next January, which also opens the list of 2001.
      {2000,
       {{"2451564.6991", "Shadowdial of Januar 21.     2000  04:46 UTC"},
        {"2451742.0811", "Shadowdial of Juli 16.       2000  13:56 UTC"},
        {"2451919.3478", "Shadowdial of Januar 9.      2001  20:20 UTC"}}},
      {2001,
       {{"2451919.3478", "Shadowdial of Januar 9.      2001  20:20 UTC"},
        {"2452096.1239", "Shadowdial of Juli 5.        2001  14:58 UTC"},
        {"2452273.9367", "Shadowdial of Dezember 30.   2001  10:28 UTC"}}},
      // The most of the whole range.
      {1832,
       {{"2390200.1821", "Shadowdial of Januar 17.     1832  16:22 UTC"},
        {"2390229.6390", "Shadowdial of Februar 16.    1832  03:20 UTC"},
        {"2390377.4679", "Shadowdial of Juli 12.       1832  23:13 UTC"},
        {"2390407.0943", "Shadowdial of August 11.     1832  14:15 UTC"},
        {"2390554.8343", "Shadowdial of Januar 6.      1833  08:01 UTC"}}},
      // Its first lunation starts in December of the year before.
      {2290,
       {{"2557461.1154", "Shadowdial of Dezember 27.   2289  14:46 UTC"},
        {"2557639.1788", "Shadowdial of Juni 23.       2290  16:17 UTC"},
        {"2557815.5930", "Shadowdial of Dezember 17.   2290  02:13 UTC"}}},
      // 1898 January 8 belongs to 1897: the first lunation of 1898 starts after it.
      {1897,
       {{"2413943.3567", "Shadowdial of Januar 18.     1897  20:33 UTC"},
        {"2413972.9147", "Shadowdial of Februar 17.    1897  09:57 UTC"},
        {"2414119.7141", "Shadowdial of Juli 14.       1897  05:08 UTC"},
        {"2414149.0879", "Shadowdial of August 12.     1897  14:06 UTC"},
        {"2414297.5219", "Shadowdial of Januar 8.      1898  00:31 UTC"}}},
      {1898,
       {{"2414474.3884", "Shadowdial of Juli 3.        1898  21:19 UTC"},
        {"2414651.4876", "Shadowdial of Dezember 27.   1898  23:42 UTC"}}},
      {1800,
       {{"2378595.1855", "Shadowdial of April 9.       1800  16:27 UTC"},
        {"2378771.4063", "Shadowdial of Oktober 2.     1800  21:45 UTC"}}},
      {2300,
       {{"2561271.1447", "Shadowdial of Juni 3.        2300  15:28 UTC"},
        {"2561448.2078", "Shadowdial of November 27.   2300  16:59 UTC"}}},
      // 1969 August 27 grazes the penumbra: a magnitude of 0.00002 still counts.
      {1969,
       {{"2440314.2739", "Shadowdial of April 2.       1969  18:34 UTC"},
        {"2440460.9525", "Shadowdial of August 27.     1969  10:51 UTC"},
        {"2440490.3386", "Shadowdial of September 25.  1969  20:07 UTC"}}},
  };
  for (const YearCase& c : cases) {
    const EclipseList list = ScanYear(c.year);
    ASSERT_EQ(list.count, static_cast<int16_t>(c.entries.size())) << c.year;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(RealToText(list.entries[i].instant_jd, 0, 4), c.entries[i].instant) << c.year;
      EXPECT_EQ(list.entries[i].text, c.entries[i].text) << c.year;
      EXPECT_TRUE(Abs(list.entries[i].u) < 0.04_r) << c.year;
    }
  }
}

TEST(ScanYearTest, EveryYearOfTheRangeFindsTwoToFiveInOrder) {
  for (int year = 1800; year <= 2300; ++year) {
    const EclipseList list = ScanYear(static_cast<int16_t>(year));
    EXPECT_GE(list.count, 2) << year;
    EXPECT_LE(list.count, 5) << year;
    for (int i = 1; i < list.count; ++i) {
      const Real gap = list.entries[i].instant_jd - list.entries[i - 1].instant_jd;
      // Eclipses come at whole lunations, one or six apart (or five, seven near a node's turn).
      EXPECT_TRUE(gap > 29_r && gap < 208_r) << year;
    }
    // The list starts at most a lunation before the year and ends at most a lunation after it.
    const Real first_jd = ephemeris::DateToJulianDay(static_cast<int16_t>(year), 1, 1, 0, 0, 0_r);
    EXPECT_TRUE(list.entries[0].instant_jd > first_jd - 30_r) << year;
    const Real next_jd =
        ephemeris::DateToJulianDay(static_cast<int16_t>(year + 1), 1, 1, 0, 0, 0_r);
    EXPECT_TRUE(list.entries[list.count - 1].instant_jd < next_jd + 30_r) << year;
  }
}

TEST(ScanYearTest, ConsecutiveListsShareOnlyTheTurnOfTheYear) {
  // What one year's list ends with past its December is where the next year's list begins.
  for (int year = 1990; year < 2010; ++year) {
    const EclipseList list = ScanYear(static_cast<int16_t>(year));
    const EclipseList next = ScanYear(static_cast<int16_t>(year + 1));
    const Real last = list.entries[list.count - 1].instant_jd;
    for (int i = 0; i < next.count; ++i) {
      if (next.entries[i].instant_jd < last) {
        ADD_FAILURE() << year + 1 << " repeats an eclipse before the last one of " << year;
      }
    }
  }
}

TEST(ComputeLunationTest, StartAndLastQuarterYear) {
  EXPECT_EQ(StartLunations(2000), 1236_r);
  EXPECT_EQ(StartLunations(1900), 0_r);
  EXPECT_EQ(StartLunations(1898), -24_r);  // truncated toward zero
  // Lunation 1236 is the new moon of 1999 December 7, whose last quarter still lies in 1999;
  // the walk of 2000 goes on to 1237, the new moon of January 6.
  EXPECT_EQ(ComputeLunation(1236_r).last_quarter_year, 1999);
  EXPECT_FALSE(ComputeLunation(1236_r).eclipse);
  const Lunation january = ComputeLunation(1237_r);  // the full moon of 2000 January 21
  EXPECT_TRUE(january.eclipse);
  EXPECT_EQ(RealToText(january.greatest_jd, 0, 4), "2451564.6991");
  EXPECT_FALSE(ComputeLunation(1238_r).eclipse);  // February: far from a node
}

TEST(FormatEclipseTimeTest, FieldWidthsAndTruncatedMinutes) {
  using ephemeris::DateToJulianDay;
  // 23:59.7 stays on its day and shows 23:59.
  EXPECT_EQ(FormatEclipseTime(DateToJulianDay(2000, 1, 1, 23, 59, 42_r)),
            "Januar 1.      2000  23:59");
  // "September 30." fills the 13-character field exactly.
  EXPECT_EQ(FormatEclipseTime(DateToJulianDay(1996, 9, 30, 7, 5, 0_r)),
            "September 30.  1996  07:05");
  EXPECT_EQ(FormatEclipseTime(DateToJulianDay(1996, 3, 4, 0, 12, 30_r)),
            "M\x84rz 4.        1996  00:12");
  EXPECT_EQ(EclipseEntryText(DateToJulianDay(1996, 4, 4, 0, 12, 30_r)),
            "Shadowdial of April 4.       1996  00:12 UTC");
}

}  // namespace
}  // namespace shdial
