// Two-body positions of bodies 1..9 from mean elements: the orbit through Kepler's equation, the
// heliocentric and the geocentric ecliptic position. Body 3 is the Earth; its geocentric step
// gives the Sun.
#pragma once

#include "ephemeris/state.h"

namespace shdial::ephemeris {

// Orbit entries of body i from Elements and the Instant's time arguments.
void ComputeOrbit(EphemerisState& state, int i);
// Helio entries of body i from its Orbit entries.
void HeliocentricPosition(EphemerisState& state, int i);
// Geo entries of body i from its and the Earth's Helio entries and Distance[i]. For i = 3 (the
// Sun) also Distance[3] and BodyNames[3] ("Sonne").
void GeocentricPosition(EphemerisState& state, int i);

}  // namespace shdial::ephemeris
