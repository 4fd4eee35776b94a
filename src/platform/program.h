// How the program ends. Halt unwinds to the entry point (so every open object is closed by its
// owner on the way) and the entry point ends the process with the exit code; RunError is the run
// time's standard error exit: "Runtime error N" on the screen and on standard error, exit code N.
#pragma once

#include <string>

namespace shdial {

// Thrown by Halt and RunError, caught only by the entry points (main, the script runner).
struct ProgramExit {
  int code = 0;
  // What the program said last, for the display to keep in view and for standard error; empty
  // for a normal end.
  std::string message;
};

[[noreturn]] void Halt(int code);
// Halt with a message that the display keeps showing until a key is pressed.
[[noreturn]] void HaltWithMessage(int code, const std::string& message);
// "Runtime error N", exit code N.
[[noreturn]] void RunError(int code);

}  // namespace shdial
