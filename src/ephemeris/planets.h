// The planets' mean elements and their geocentric distances.
#pragma once

#include "ephemeris/state.h"

namespace shdial::ephemeris {

// The mean elements of bodies 1..9.
void FillElements(ElementTable& elements);

// Distance[i] from the current Orbit and Helio entries of body i and of the Earth.
void PlanetDistance(EphemerisState& state, int i);
// Distance[1..9] (Distance[3] becomes 0, to be replaced by GeocentricPosition(3)).
void AllDistances(EphemerisState& state);

}  // namespace shdial::ephemeris
