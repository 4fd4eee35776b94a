#include "ephemeris/angles.h"

namespace shdial::ephemeris {

Dms DegreesToDms(Real value) {
  Dms dms;
  dms.positive = !(value < 0_r);
  const Real d = Int(value);
  const Real m = Abs(Int((value - d) * 60_r));
  const Real s = Abs(((Abs(value) - Abs(d)) * 60_r - m) * 60_r);
  dms.degrees = static_cast<int16_t>(Trunc(Abs(d)));
  dms.minutes = static_cast<int16_t>(Trunc(m));
  dms.seconds = static_cast<int16_t>(Round(s));  // halves away from zero, no carry into minutes
  return dms;
}

void Reduce360(Real& x) { x = x - 360_r * Int(x / 360_r); }

Real Tan(Real x) { return Sin(x) / Cos(x); }

Real ArcSin(Real x) {
  if (Abs(x) < 1_r) return ArcTan(x / Sqrt(1_r - x * x));
  return x >= 0_r ? kClampHalfPi : -kClampHalfPi;
}

Real ArcCos(Real x) {
  if (Abs(x) < 1_r) return kClampHalfPi - ArcTan(x / Sqrt(1_r - x * x));
  return x >= 0_r ? 0_r : kClampPi;
}

}  // namespace shdial::ephemeris
