#include "ephemeris/orbit.h"

#include "ephemeris/angles.h"

namespace shdial::ephemeris {

namespace {

constexpr Real kRho = DegreesPerRadian;

}  // namespace

void ComputeOrbit(EphemerisState& state, int i) {
  const ElementTable& el = state.Elements;
  const Real d = state.Instant.DaysSince1900;
  const Real t = state.Instant.Centuries;
  OrbitBlock& orbit = state.Orbit;

  // The whole revolutions are reduced before the rest of the motion is added, so that the mean
  // anomaly keeps its precision over centuries.
  Real p = (el.Anomaly1[i] / 36525_r) * d;
  p = p - 360_r * Int(p / 360_r);
  Real mean = el.Anomaly0[i] + p + el.Anomaly2[i] * d / 36525_r;
  mean = mean - 360_r * Int(mean / 360_r);
  orbit.MeanAnomaly[i] = mean;

  const Real e = el.Ecc0[i] + el.Ecc1[i] * t;
  orbit.Node[i] = el.Node0[i] + el.Node1[i] * t;
  const Real perihelion = el.Perihelion0[i] + el.Perihelion1[i] * t;
  orbit.Perihelion[i] = perihelion;
  orbit.Inclination[i] = el.Incl0[i] + el.Incl1[i] * t;

  // Kepler's equation M = E - rho e sin E in degrees, by Newton's method; each step is nudged on
  // by a 500th of its size, and the rounds end once a step is below 0.0005 degree.
  Real ecc_anomaly = 0_r;
  Real next = 0_r;
  do {
    next = ecc_anomaly - ((mean - ecc_anomaly) + kRho * e * SinDeg(ecc_anomaly)) /
                             (e * CosDeg(ecc_anomaly) - 1_r);
    const Real step = Abs(next - ecc_anomaly);
    ecc_anomaly = next + step / 500_r;
  } while (Abs(ecc_anomaly - next) >= 0.000001_r);

  const Real true_anomaly =
      2_r * kRho * ArcTan(Sqrt((1_r + e) / (1_r - e)) * Tan(ecc_anomaly / 2_r / kRho));
  orbit.OrbitLongitude[i] = true_anomaly + 360_r + perihelion;
  orbit.Radius[i] = el.SemiMajorAxis[i] * (1_r - e * CosDeg(ecc_anomaly));
}

void HeliocentricPosition(EphemerisState& state, int i) {
  const Real inc = state.Orbit.Inclination[i];
  const Real l = state.Orbit.OrbitLongitude[i];
  const Real node = state.Orbit.Node[i];

  const Real b0 = kRho * ArcSin(SinDeg(inc) * SinDeg(l));
  const Real p = CosDeg(inc) * CosDeg(l);
  const Real q = CosDeg(inc) * SinDeg(l) / CosDeg(b0);
  const Real a1 = kRho * ArcCos(p);
  const Real a2 = kRho * ArcSin(q);
  Real longitude;
  if (q > 0_r) {
    longitude = a1;
  } else if (p < 0_r) {
    longitude = 180_r - a2;
  } else {
    longitude = 360_r - a1;
  }
  state.Helio.Longitude[i] = longitude;
  state.Helio.Latitude[i] = kRho * ArcSin(SinDeg(inc) * SinDeg(Int(longitude) - node));
}

void GeocentricPosition(EphemerisState& state, int i) {
  Real r = state.Orbit.Radius[i];
  Real b = state.Helio.Latitude[i];
  Real l = state.Helio.Longitude[i];
  const Real re = state.Orbit.Radius[kSun];
  const Real be = state.Helio.Latitude[kSun];
  const Real le = state.Helio.Longitude[kSun];
  Real distance = state.Distance[i];
  if (i == kSun) {
    // The Sun seen from the Earth: the body itself stands at the origin.
    r = 0_r;
    b = 0_r;
    l = 0_r;
    distance = re;
    state.BodyNames[kSun] = "Sonne";
    state.Distance[kSun] = re;
  }

  const Real sin_beta = r * SinDeg(b) / distance;
  const Real beta = kRho * ArcTan(sin_beta / Sqrt(1_r - sin_beta * sin_beta));
  const Real cos_beta = CosDeg(beta);
  const Real x = r * CosDeg(b) * CosDeg(l) - re * CosDeg(be) * CosDeg(le);
  const Real u = x / distance / cos_beta;
  const Real a1 = kRho * ArcCos(u);
  const Real y = r * CosDeg(b) * SinDeg(l) - re * CosDeg(be) * SinDeg(le);
  const Real w = y / distance / cos_beta;
  const Real a2 = kRho * ArcSin(w);
  Real longitude;
  if (w > 0_r) {
    longitude = a1;
  } else if (u > 0_r) {
    longitude = a2 + 360_r;
  } else {
    longitude = 360_r - a1;
  }
  state.Geo.Longitude[i] = longitude;
  state.Geo.Latitude[i] = beta;
}

}  // namespace shdial::ephemeris
