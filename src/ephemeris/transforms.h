// Geocentric ecliptic to equatorial (mean equinox of date) and to horizontal coordinates for the
// observer's place; no parallax, refraction, nutation or aberration.
#pragma once

#include "ephemeris/state.h"

namespace shdial::ephemeris {

// Equatorial entries of body i from its Geo entries.
void EclipticToEquatorial(EphemerisState& state, int i);
// Horizontal entries of body i from its Equatorial entries and the Instant's site and sidereal
// time. Azimuth from the south point through west.
void EquatorialToHorizontal(EphemerisState& state, int i);

}  // namespace shdial::ephemeris
