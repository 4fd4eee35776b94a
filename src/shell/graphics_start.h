// The start of the graphics system before each view.
#pragma once

namespace shdial {

// Detects the adapter and, for a VGA or EGA (not the 64 KB or monochrome EGA), registers the
// driver and initialises the graphics system, then returns to the text screen. Answers whether
// the adapter was accepted.
bool StartGraphics();

}  // namespace shdial
