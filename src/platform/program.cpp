#include "platform/program.h"

namespace shdial {

void EndProgram(int code) { throw ProgramExit{code, {}}; }

void EndProgramWithMessage(int code, const std::string& message) {
  throw ProgramExit{code, message};
}

void EndWithRunTimeError(int code) {
  EndProgramWithMessage(code, "Runtime error " + std::to_string(code));
}

}  // namespace shdial
