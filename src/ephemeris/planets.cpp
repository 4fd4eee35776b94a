#include "ephemeris/planets.h"

#include "ephemeris/angles.h"

namespace shdial::ephemeris {

namespace {

struct ElementRow {
  Real a, e0, e1, i0, i1, node0, node1, peri0, peri1, m0, m1, m2;
};

// Mean elements of date. For the four inner planets m1 is a whole number of revolutions (415,
// 162, 99 and 53 per century) and m2 the rest; for the outer five m1 holds the whole motion.
constexpr ElementRow kElements[PlanetCount] = {
    {0.387099_r, 0.205614_r, 0.00002_r, 7.0029_r, 0.0019_r, 47.146_r, 1.185_r, 75.8997_r, 1.5555_r,
     103.07_r, 149400_r, 72.5153_r},  // Mercury
    {0.723332_r, 0.006821_r, -0.00048_r, 3.3936_r, 0.001_r, 75.78_r, 0.9_r, 130.1638_r, 1.408_r,
     212.603_r, 58320_r, 197.8039_r},  // Venus
    {1_r, 0.016751_r, -0.000042_r, 0_r, 0_r, 0_r, 0_r, 101.2208_r, 1.7192_r, 358.4758_r, 35640_r,
     359.0498_r},  // Earth
    {1.523692_r, 0.093313_r, 0.000092_r, 1.8503_r, -0.0007_r, 48.786_r, 0.771_r, 334.2182_r,
     1.8408_r, 319.5294_r, 19080_r, 59.8585_r},  // Mars
    {5.2032_r, 0.04824_r, 0_r, 1.3065_r, 0_r, 100.0443_r, 0_r, 14.9816_r, 0_r, 224.8_r, 3034.53_r,
     0_r},  // Jupiter
    {9.51715_r, 0.054984_r, 0_r, 2.4907_r, 0_r, 113.114_r, 0_r, 92.8022_r, 0_r, 171.24_r, 1226.3_r,
     0_r},  // Saturn
    {19.17256_r, 0.048145_r, 0_r, 0.7706_r, 0_r, 73.7872_r, 0_r, 169.3549_r, 0_r, 74.91_r, 428.83_r,
     0_r},  // Uranus
    {30.022_r, 0.008811_r, 0_r, 1.7764_r, 0_r, 131.2044_r, 0_r, 56.7113_r, 0_r, 29.43_r, 218.55_r,
     0_r},  // Neptune
    {39.758963_r, 0.254264_r, 0_r, 17.1424_r, 0_r, 109.6124_r, 0_r, 223.3209_r, 0_r, 232.32_r,
     143.594_r, 0_r},  // Pluto
};

struct Rectangular {
  Real x, y, z;
};

// Heliocentric rectangular position, with the inclination taken as a tilt about the line toward
// longitude 0 and the heliocentric latitude left out.
Rectangular HeliocentricXyz(const EphemerisState& state, int k) {
  const Real r = state.Orbit.Radius[k];
  const Real l = state.Helio.Longitude[k] / DegreesPerRadian;
  const Real i0 = state.Elements.Incl0[k] / DegreesPerRadian;
  return {r * Cos(l), r * Sin(l) * Cos(i0), r * Sin(l) * Sin(i0)};
}

Real Separation(const Rectangular& a, const Rectangular& b) {
  return Sqrt(Sqr(a.x - b.x) + Sqr(a.y - b.y) + Sqr(a.z - b.z));
}

}  // namespace

void FillElements(ElementTable& el) {
  for (int i = 1; i <= PlanetCount; ++i) {
    const ElementRow& row = kElements[i - 1];
    el.SemiMajorAxis[i] = row.a;
    el.Ecc0[i] = row.e0;
    el.Ecc1[i] = row.e1;
    el.Incl0[i] = row.i0;
    el.Incl1[i] = row.i1;
    el.Node0[i] = row.node0;
    el.Node1[i] = row.node1;
    el.Perihelion0[i] = row.peri0;
    el.Perihelion1[i] = row.peri1;
    el.Anomaly0[i] = row.m0;
    el.Anomaly1[i] = row.m1;
    el.Anomaly2[i] = row.m2;
  }
}

void PlanetDistance(EphemerisState& state, int i) {
  state.Distance[i] = Separation(HeliocentricXyz(state, i), HeliocentricXyz(state, kSun));
}

void AllDistances(EphemerisState& state) {
  OneBased<Rectangular, PlanetCount> xyz;
  for (int k = 1; k <= PlanetCount; ++k) xyz[k] = HeliocentricXyz(state, k);
  for (int i = 1; i <= PlanetCount; ++i) state.Distance[i] = Separation(xyz[i], xyz[kSun]);
}

}  // namespace shdial::ephemeris
