// The graphics view of the chosen eclipse.
#pragma once

#include "eclipse/eclipse_list.h"
#include "ephemeris/observer_site.h"
#include "views/view_state.h"

namespace shdial {

// Runs the view's key loop in graphics mode 1 with the view's palette set: true when the user
// asks for another year (F9), false when the user leaves (Escape). The Moon must be the
// engine's selected body.
bool RunView(ObserverSite& site, const ChosenEclipse& eclipse, ViewState& state);

}  // namespace shdial
