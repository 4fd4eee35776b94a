#include "views/view.h"

#include "views/eclipse_view.h"

namespace shdial {

bool RunView(ObserverSite& site, const ChosenEclipse& eclipse, ViewState& state,
             const ChangeCity& change_city) {
  return EclipseView(site, eclipse, state, change_city).Run();
}

}  // namespace shdial
