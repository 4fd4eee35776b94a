#include "views/view_state.h"

#include <array>

#include "ephemeris/engine.h"

namespace shdial {

void ResetViewState(ViewState& state) {
  state.big_picture = false;
  state.step_minutes = 20_r;
  state.offset_minutes = 0;
  std::array<uint8_t, ephemeris::PlanetCount + 1> moon_only{};
  moon_only[ephemeris::kMoon - 1] = 1;
  ephemeris::SelectBodies(ephemeris::Ephemeris(), moon_only);
  state.page = 0;
}

}  // namespace shdial
