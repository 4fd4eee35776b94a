#include "eclipse/scan.h"

#include "ephemeris/calendar.h"

namespace shdial {

namespace {

using ephemeris::JulianDayToDate;
using ephemeris::MonthNames;
using ephemeris::PaddedNumber;

// Degrees to radians through the fraction of a turn: x / 360 - Int(x / 360), times 2 pi. For
// negative x (lunations before 1900) the result is negative.
Real Turns(Real degrees) {
  const Real turns = degrees / 360_r;
  return (turns - Int(turns)) * 2_r * Pi();
}

struct Phase {
  Real t;         // Julian centuries of the phase, k / 1236.85
  Real mean_jd;   // mean phase, Julian day
  Real m, mp, f;  // radians: the Sun's and the Moon's mean anomaly, argument of latitude
};

Phase MeanPhase(Real k) {
  Phase p;
  p.t = k / 1236.85_r;
  const Real t2 = p.t * p.t;
  const Real t3 = t2 * p.t;
  p.mean_jd = 2415020.75933_r + 29.53058868_r * k + 0.0001178_r * t2 - 0.000000155_r * t3 +
              0.00033_r * Sin(Turns(166.56_r + 132.87_r * p.t - 0.009_r * t2));
  p.m = Turns(359.2242_r + 29.10535608_r * k - 0.0000333_r * t2 - 0.00000347_r * t3);
  p.mp = Turns(306.0253_r + 385.81691806_r * k + 0.0107306_r * t2 + 0.00001236_r * t3);
  p.f = Turns(21.2964_r + 390.67050646_r * k - 0.0016528_r * t2 - 0.00000239_r * t3);
  return p;
}

// Correction from the mean to the true full moon, days.
Real FullMoonCorrection(const Phase& p) {
  const Real m = p.m, mp = p.mp, f = p.f;
  return (0.1734_r - 0.000393_r * p.t) * Sin(m) + 0.0021_r * Sin(2_r * m) - 0.4068_r * Sin(mp) +
         0.0161_r * Sin(2_r * mp) - 0.0004_r * Sin(3_r * mp) + 0.0104_r * Sin(2_r * f) -
         0.0051_r * Sin(m + mp) - 0.0074_r * Sin(m - mp) + 0.0004_r * Sin(2_r * f + m) -
         0.0004_r * Sin(2_r * f - m) - 0.0006_r * Sin(2_r * f + mp) + 0.0010_r * Sin(2_r * f - mp) +
         0.0005_r * Sin(m + 2_r * mp);
}

}  // namespace

Real StartLunations(int16_t year) { return Int(Real(year - 1900) * 12.3685_r); }

Lunation ComputeLunation(Real k) {
  Lunation result;
  const Phase full = MeanPhase(k + 0.5_r);
  const Real delta_p = FullMoonCorrection(full);

  // Near a node only: farther from it no full moon can touch the penumbra.
  if (Abs(Sin(full.f)) < 0.36_r) {
    const Real m = full.m, mp = full.mp, f = full.f;
    const Real delta_max = (0.1734_r - 0.000393_r * full.t) * Sin(m) + 0.0021_r * Sin(2_r * m) -
                           0.4068_r * Sin(mp) + 0.0161_r * Sin(2_r * mp) - 0.0051_r * Sin(m + mp) -
                           0.0074_r * Sin(m - mp) - 0.0104_r * Sin(2_r * f);
    const Real s = 5.19595_r - 0.0048_r * Cos(m) + 0.0020_r * Cos(2_r * m) - 0.3283_r * Cos(mp) -
                   0.0060_r * Cos(m + mp) + 0.0041_r * Cos(m - mp);
    const Real q = 0.2070_r * Sin(m) + 0.0024_r * Sin(2_r * m) - 0.0390_r * Sin(mp) +
                   0.0115_r * Sin(2_r * mp) - 0.0073_r * Sin(m + mp) - 0.0067_r * Sin(m - mp) +
                   0.0117_r * Sin(2_r * f);
    const Real gamma = s * Sin(f) + q * Cos(f);
    const Real u = 0.0059_r + 0.0046_r * Cos(m) - 0.0182_r * Cos(mp) + 0.0004_r * Cos(2_r * mp) -
                   0.0005_r * Cos(m + mp);
    const Real penumbral_magnitude = (1.5572_r + u - Abs(gamma)) / 0.5450_r;
    if (penumbral_magnitude > 0_r) {
      result.eclipse = true;
      result.greatest_jd = full.mean_jd + delta_max;
      result.u = u;
    }
  }

  // The last quarter is placed with the full moon's correction; only its year is wanted.
  const Phase quarter = MeanPhase(k + 0.75_r);
  result.last_quarter_year = JulianDayToDate(quarter.mean_jd + delta_p).year;
  return result;
}

EclipseList ScanYear(int16_t year) {
  EclipseList list;
  Real k = StartLunations(year);
  for (;;) {
    const Lunation lunation = ComputeLunation(k);
    if (lunation.eclipse && list.count < EclipseList::kCapacity) {
      EclipseEntry& entry = list.entries[static_cast<std::size_t>(list.count)];
      entry.instant_jd = lunation.greatest_jd;
      entry.u = lunation.u;
      entry.text = EclipseEntryText(lunation.greatest_jd);
      ++list.count;
    }
    // The walk ends with the first lunation whose last quarter lies in the next year.
    if (lunation.last_quarter_year > year) break;
    k = k + 1_r;
  }
  return list;
}

std::string FormatEclipseTime(Real julian_day) {
  const ephemeris::CalendarDate date = JulianDayToDate(julian_day);
  // Month, day and period, left-aligned in exactly 13 characters ("September 30." fills it).
  std::string field =
      std::string(MonthNames[date.month]) + " " + PaddedNumber(date.day, false) + ".         ";
  field.resize(13);
  return field + "  " + PaddedNumber(date.year, false) + "  " + PaddedNumber(date.hour, true) +
         ":" + PaddedNumber(date.minute, true);
}

std::string EclipseEntryText(Real julian_day) {
  return "Shadowdial of " + FormatEclipseTime(julian_day) + " UTC";
}

}  // namespace shdial
