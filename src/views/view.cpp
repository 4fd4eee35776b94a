#include "views/view.h"

#include "views/eclipse_view.h"

namespace shdial {

bool RunView(ObserverSite& site, const ChosenEclipse& eclipse, ViewState& state) {
  return EclipseView(site, eclipse, state).Run();
}

}  // namespace shdial
