// The Location manager: a text-mode browser over the city table CITY.DBF with its two indexes,
// where the user pages, searches, edits and adds cities, looks at one on the world map, and may
// take one as the observer's place.
#pragma once

#include "ephemeris/observer_site.h"

namespace shdial {

// Runs the browser until the user leaves it; F7 and F8 replace `site` (F7 also rewrites
// SHDIAL.CFG). Entered and left in 80 x 25 text mode; returns on a cleared black screen. A
// database failure ends the program through the error report.
void RunLocationManager(ObserverSite& site);

}  // namespace shdial
