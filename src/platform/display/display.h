// The display backend behind the emulated PC: it shows the current video mode (the text screen
// or the visual graphics page) and feeds the keyboard queue. Exactly one backend is installed
// while the program runs; program code never talks to it, only screen, keyboard and graphics do.
#pragma once

#include <functional>

#include "platform/program.h"

namespace shdial::display {

// Exit code of a run whose key script ran out while the program waited for a key.
inline constexpr int kScriptRanOut = 124;

class Display {
 public:
  virtual ~Display() = default;
  // Takes in pending input (keys into the keyboard queue) without blocking. May end the program
  // by throwing ProgramExit (the window was closed).
  virtual void PumpEvents() = 0;
  // Returns once the keyboard queue holds a key. May throw ProgramExit.
  virtual void WaitForKey() = 0;
  // The mode or the visual page changed: show the current state (the window does so on its next
  // refresh).
  virtual void Present() = 0;
  // The program has ended; `end.message` is empty for a normal end. The message is already on the
  // text screen and on standard error; the backend keeps it in view as it sees fit.
  virtual void ShowFinal(const ProgramExit& end) = 0;
};

// Installs the backend, starts the machine afresh (blank text screen, empty keyboard queue,
// graphics back to the start-up state with a VGA adapter: a test that wants another adapter
// chooses it inside `program`), runs the program, and returns its exit code: 0 when it returns, the
// code of the ProgramExit that ended it otherwise. A message that comes with the exit is written to
// standard error (followed by its detail, if any) and, if the text screen does not already show
// it, onto the text screen at the cursor (in text mode: the program leaves graphics for it) before
// the backend shows the end.
int RunOnDisplay(Display& display, const std::function<void()>& program);

// The backend installed by RunOnDisplay, or nullptr.
Display* Installed();
// Asks the installed backend, if any, to show the current state.
void PresentNow();

}  // namespace shdial::display
