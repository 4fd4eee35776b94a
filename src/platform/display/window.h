// The display for users: an SDL2 window titled "SHADOWDIAL" that shows the current mode as a 4:3
// monitor of the PC's time did (640 x 350 graphics and the 80 x 25 text screen both stretched to
// 4:3), resizable at integer scales, Alt+Enter for full screen, with blinking text and cursor.
// Waiting for a key sleeps on window events; closing the window ends the program as its normal
// end does.
#pragma once

#include <memory>

#include "platform/display/display.h"

namespace shdial::display {

// Opens the window; nullptr, with the reason on standard error, when there is no display to open
// it on.
std::unique_ptr<Display> OpenWindowDisplay();

}  // namespace shdial::display
