// The graphics view of the chosen eclipse.
#pragma once

#include <functional>

#include "eclipse/eclipse_list.h"
#include "ephemeris/observer_site.h"
#include "views/view_state.h"

namespace shdial {

// "Change City": runs in text mode between leaving and re-entering graphics mode, and may
// replace the site. Given by the program, which knows the Location manager.
using ChangeCity = std::function<void(ObserverSite& site)>;

// Runs the view's key loop in graphics mode 1 with the view's palette set: true when the user
// asks for another year (F9), false when the user leaves (Escape). The Moon must be the
// engine's selected body. An empty change_city leaves F6 with only the round trip through the
// text screen.
bool RunView(ObserverSite& site, const ChosenEclipse& eclipse, ViewState& state,
             const ChangeCity& change_city);

}  // namespace shdial
