// How the program ends. EndProgram unwinds to the entry point (so every open object is closed
// by its owner on the way) and the entry point ends the process with the exit code;
// EndWithRunTimeError is the run
// time's standard error exit: "Runtime error N" on the screen and on standard error, exit code N.
#pragma once

#include <string>

namespace shdial {

// Thrown by the three operations below, caught only by the entry points (main, the script runner).
struct ProgramExit {
  int code = 0;
  // What the program said last, for the display to keep in view and for standard error; empty
  // for a normal end.
  std::string message;
};

[[noreturn]] void EndProgram(int code);
// EndProgram with a message that the display keeps showing until a key is pressed.
[[noreturn]] void EndProgramWithMessage(int code, const std::string& message);
// "Runtime error N", exit code N.
[[noreturn]] void EndWithRunTimeError(int code);

}  // namespace shdial
