// The eclipse view's operations on its site, eclipse and settings: the frame drawn for the
// current offset, the time steps and the animation, and the key loop that runs them.
#pragma once

#include <cstdint>
#include <utility>

#include "eclipse/eclipse_list.h"
#include "ephemeris/observer_site.h"
#include "views/diagram_geometry.h"
#include "views/view.h"
#include "views/view_state.h"

namespace shdial {

class EclipseView {
 public:
  EclipseView(ObserverSite& site, const ChosenEclipse& eclipse, ViewState& state,
              ChangeCity change_city = {})
      : site_(site), eclipse_(eclipse), state_(state), change_city_(std::move(change_city)) {}

  // The key loop; true for "change year" (F9), false for "end" (Escape).
  bool Run();

  // Computes the instant of the current offset, draws the frame on the page not on show, and
  // shows it.
  void RedrawView();
  // The whole frame on the active page.
  void DrawView();
  // The step menu, the current step highlighted, on the active page.
  void DrawIntervalMenu();
  // forward: may the Moon move one more step left; else one more step right.
  bool CanStep(bool forward) const;
  void StepForward();
  void StepBackward();
  // Frames from -200 minutes plus a step on, until +200 or a key waits (the key is not read).
  void Animate();
  // Leaves graphics mode for the change of city, then shows the view again with the new site.
  void ChangeCityAndRedraw();

 private:
  enum class Outcome { kStay, kChangeYear, kEnd };
  // Acts on one key code of the view: the code after the 0 prefix for extended keys, letters
  // already upper-cased.
  Outcome HandleKey(uint8_t code);
  void DrawPanels();

  ObserverSite& site_;
  const ChosenEclipse& eclipse_;
  ViewState& state_;
  ChangeCity change_city_;
  DiagramGeometry geometry_;  // of the last frame
};

}  // namespace shdial
