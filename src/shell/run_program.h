// The program: start-up, the main cycle from year to eclipse to view, and the farewell.
#pragma once

namespace shdial {

// Runs the whole program on the installed display. Returns after the farewell screen (exit
// code 0); every other end is a ProgramExit.
void RunProgram();

}  // namespace shdial
