#include "shell/graphics_start.h"

#include <array>
#include <cstdint>

#include "ephemeris/engine.h"
#include "platform/graphics.h"

namespace shdial {

bool StartGraphics() {
  int driver = graphics::kDetect;
  int mode = 0;
  graphics::DetectGraph(&driver, &mode);
  if (driver != graphics::kVga && driver != graphics::kEga) return false;
  graphics::RegisterEgaVgaDriver();  // the linked driver cannot be refused
  graphics::DetectGraph(&driver, &mode);
  graphics::InitGraph(&driver, &mode, "");
  graphics::RestoreCrtMode();
  return true;
}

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
