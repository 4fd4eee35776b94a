#include "platform/program.h"

namespace shdial {

void Halt(int code) { throw ProgramExit{code, {}}; }

void HaltWithMessage(int code, const std::string& message) { throw ProgramExit{code, message}; }

void RunError(int code) { HaltWithMessage(code, "Runtime error " + std::to_string(code)); }

}  // namespace shdial
