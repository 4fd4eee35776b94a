// The start of the graphics system before each view, and the reset of the view's settings.
#pragma once

#include "views/view_state.h"

namespace shdial {

// Detects the adapter and, for a VGA or EGA (not the 64 KB or monochrome EGA), registers the
// driver and initialises the graphics system, then returns to the text screen. Answers whether
// the adapter was accepted.
bool StartGraphics();

// Big picture off, step 20 minutes, offset 0, page 0; the engine follows the Moon alone.
void ResetViewState(ViewState& state);

}  // namespace shdial
