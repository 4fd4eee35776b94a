#include "ephemeris/transforms.h"

#include "ephemeris/angles.h"

namespace shdial::ephemeris {

namespace {

constexpr Real kRho = DegreesPerRadian;

}  // namespace

void EclipticToEquatorial(EphemerisState& state, int i) {
  const Real beta = state.Geo.Latitude[i];
  const Real lambda = state.Geo.Longitude[i];
  // Mean obliquity of date, linear in T.
  const Real obliquity = 23.43929166_r - 0.013_r * state.Instant.Centuries;
  const Real cos_eps = CosDeg(obliquity);
  const Real sin_eps = SinDeg(obliquity);

  const Real sin_dec = cos_eps * SinDeg(beta) + sin_eps * CosDeg(beta) * SinDeg(lambda);
  const Real dec = kRho * ArcSin(sin_dec);
  const Real cos_dec = CosDeg(dec);
  const Real p = CosDeg(lambda) * CosDeg(beta) / cos_dec;
  const Real a1 = kRho * ArcCos(p);
  const Real q = (cos_eps * CosDeg(beta) * SinDeg(lambda) - sin_eps * SinDeg(beta)) / cos_dec;
  const Real a2 = kRho * ArcSin(q);
  Real alpha;
  if (p > 0_r) {
    alpha = a2;
  } else if (q > 0_r) {
    alpha = 180_r - a2;
  } else {
    alpha = 360_r - a1;
  }
  if (alpha < 0_r) alpha = alpha + 360_r;

  EquatorialBlock& eq = state.Equatorial;
  eq.RightAscension[i] = alpha / 15_r;
  const Dms ra = DegreesToDms(eq.RightAscension[i]);
  eq.RaHours[i] = ra.degrees;
  eq.RaMinutes[i] = ra.minutes;
  eq.RaSeconds[i] = ra.seconds;
  eq.Declination[i] = dec;
  const Dms split = DegreesToDms(dec);
  eq.DecDegrees[i] = split.degrees;
  eq.DecMinutes[i] = split.minutes;
  eq.DecSeconds[i] = split.seconds;
}

void EquatorialToHorizontal(EphemerisState& state, int i) {
  const Real dec = state.Equatorial.Declination[i];
  const Real alpha = state.Equatorial.RightAscension[i];
  const Real phi = state.Instant.SiteLatitude;

  Real hour_angle = 15_r * state.Instant.SiderealHours + 360_r - 15_r * alpha;
  if (hour_angle > 360_r) hour_angle = hour_angle - 360_r;
  const Real sin_alt = CosDeg(phi) * CosDeg(dec) * CosDeg(hour_angle) + SinDeg(phi) * SinDeg(dec);
  const Real alt = kRho * ArcSin(sin_alt);
  const Real cos_alt = CosDeg(alt);
  // Cosine of the azimuth counted from the south point.
  const Real p =
      (SinDeg(phi) * CosDeg(dec) * CosDeg(hour_angle) - CosDeg(phi) * SinDeg(dec)) / cos_alt;
  Real azimuth;
  if (p > 0.999999_r) {
    azimuth = 0_r;  // on the meridian south of the zenith
  } else {
    const Real a1 = kRho * ArcCos(p);
    const Real q = CosDeg(dec) * SinDeg(hour_angle) / cos_alt;
    const Real a2 = kRho * ArcSin(q);
    if (p > 0_r) {
      azimuth = a2;
    } else if (q > 0_r) {
      azimuth = 180_r - a2;
    } else {
      azimuth = 360_r - a1;
    }
  }
  if (azimuth < 0_r) azimuth = azimuth + 360_r;

  HorizontalBlock& hz = state.Horizontal;
  hz.Azimuth[i] = azimuth;
  const Dms az = DegreesToDms(azimuth);
  hz.AzDegrees[i] = az.degrees;
  hz.AzMinutes[i] = az.minutes;
  hz.AzSeconds[i] = az.seconds;
  hz.Altitude[i] = alt;
  const Dms split = DegreesToDms(alt);
  hz.AltDegrees[i] = split.degrees;
  hz.AltMinutes[i] = split.minutes;
  hz.AltSeconds[i] = split.seconds;
}

}  // namespace shdial::ephemeris
