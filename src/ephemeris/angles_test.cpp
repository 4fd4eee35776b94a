#include "ephemeris/angles.h"

#include <gtest/gtest.h>

namespace shdial::ephemeris {
namespace {

TEST(DegreesToDmsTest, SplitsTheAbsoluteValueWithoutCarry) {
  struct Case {
    Real value;
    int16_t degrees, minutes, seconds;
    bool positive;
  };
  const Case cases[] = {
      {10.99999_r, 10, 59, 60, true},  // the seconds round up without carrying
      {-0.5_r, 0, 30, 0, false},       {0_r, 0, 0, 0, true},
      {-19.1733_r, 19, 10, 24, false}, {15.5579_r, 15, 33, 28, true},
      {359.99_r, 359, 59, 24, true},
  };
  for (const Case& c : cases) {
    const Dms dms = DegreesToDms(c.value);
    EXPECT_EQ(dms.degrees, c.degrees) << c.degrees;
    EXPECT_EQ(dms.minutes, c.minutes) << c.degrees;
    EXPECT_EQ(dms.seconds, c.seconds) << c.degrees;
    EXPECT_EQ(dms.positive, c.positive) << c.degrees;
  }
}

TEST(Reduce360Test, KeepsTheSign) {
  Real x = 725_r;
  Reduce360(x);
  EXPECT_EQ(x, 5_r);
  x = -30_r;
  Reduce360(x);
  EXPECT_EQ(x, -30_r);
  x = -725_r;
  Reduce360(x);
  EXPECT_EQ(x, -5_r);
}

TEST(InverseTrigTest, ClampWithTheConstantsAsWritten) {
  EXPECT_EQ(ArcSin(1_r), 1.57079_r);
  EXPECT_EQ(ArcSin(-1.2_r), -1.57079_r);
  EXPECT_EQ(ArcCos(-1_r), 3.141_r);
  EXPECT_EQ(ArcCos(1_r), 0_r);
  EXPECT_EQ(ArcCos(0_r), 1.57079_r);
  EXPECT_EQ(RealToText(ArcSin(0.5_r) * DegreesPerRadian, 0, 6), "30.000000");
  EXPECT_EQ(RealToText(ArcCos(-0.5_r) * DegreesPerRadian, 0, 4), "119.9996");  // 1.57079 shows
  EXPECT_EQ(RealToText(Tan(45_r / DegreesPerRadian), 0, 8), "1.00000000");
}

}  // namespace
}  // namespace shdial::ephemeris
