#include "ephemeris/engine.h"

#include "ephemeris/instant.h"
#include "ephemeris/moon.h"
#include "ephemeris/orbit.h"
#include "ephemeris/planets.h"
#include "ephemeris/transforms.h"

namespace shdial::ephemeris {

EphemerisState& Ephemeris() {
  static EphemerisState state;
  return state;
}

void Initialize(EphemerisState& state) {
  FillElements(state.Elements);
  for (int i = 1; i <= PlanetCount + 1; ++i) state.Selected[i] = true;
  // 1900 Month 0 Day 0 is 1899 November 30, 0h local.
  SetInstantAndComputeAll(state, 1900, 0, 0, 0, 0, 0_r, 0_r, 0_r, 0_r, 0_r);
  for (int i = 1; i <= PlanetCount + 1; ++i) state.Selected[i] = false;
}

void SelectBodies(EphemerisState& state, const std::array<uint8_t, PlanetCount + 1>& flags) {
  for (int i = 1; i <= PlanetCount + 1; ++i) {
    state.Selected[i] = i != kSun && flags[static_cast<std::size_t>(i - 1)] == 1;
  }
}

void ComputeInstant(EphemerisState& state, int16_t year, int16_t month, int16_t day, int16_t hour,
                    int16_t minute, Real second, Real longitude, Real latitude, Real extra_hours,
                    Real zone_hours) {
  SetInstant(state, year, month, day, hour, minute, second, longitude, latitude, extra_hours,
             zone_hours);
  // The Sun, always. Its geocentric step replaces the distance the distance step writes.
  ComputeOrbit(state, kSun);
  HeliocentricPosition(state, kSun);
  PlanetDistance(state, kSun);
  GeocentricPosition(state, kSun);
  EclipticToEquatorial(state, kSun);
  EquatorialToHorizontal(state, kSun);
  for (int i = 1; i <= PlanetCount + 1; ++i) {
    if (!state.Selected[i]) continue;
    if (i <= PlanetCount) {
      ComputeOrbit(state, i);
      HeliocentricPosition(state, i);
      PlanetDistance(state, i);
      GeocentricPosition(state, i);
    } else {
      ComputeMoon(state);
    }
    EclipticToEquatorial(state, i);
    EquatorialToHorizontal(state, i);
  }
}

void SetInstantAndComputeAll(EphemerisState& state, int16_t year, int16_t month, int16_t day,
                             int16_t hour, int16_t minute, Real second, Real longitude,
                             Real latitude, Real extra_hours, Real zone_hours) {
  SetInstant(state, year, month, day, hour, minute, second, longitude, latitude, extra_hours,
             zone_hours);
  ComputeAll(state);
}

void ComputeAll(EphemerisState& state) {
  for (int i = 1; i <= PlanetCount; ++i) ComputeOrbit(state, i);
  for (int i = 1; i <= PlanetCount; ++i) HeliocentricPosition(state, i);
  AllDistances(state);
  for (int i = 1; i <= PlanetCount; ++i) GeocentricPosition(state, i);
  ComputeMoon(state);
  for (int i = 1; i <= PlanetCount + 1; ++i) EclipticToEquatorial(state, i);
  for (int i = 1; i <= PlanetCount + 1; ++i) EquatorialToHorizontal(state, i);
}

}  // namespace shdial::ephemeris
