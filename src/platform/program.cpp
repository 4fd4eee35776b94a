#include "platform/program.h"

#include <utility>

namespace shdial {

void Halt(int code) { throw ProgramExit{code, {}}; }

void HaltWithMessage(int code, const std::string& message) { throw ProgramExit{code, message}; }

void RunError(int code) { HaltWithMessage(code, "Runtime error " + std::to_string(code)); }

void RunError(int code, std::string detail) {
  throw ProgramExit{code, "Runtime error " + std::to_string(code), std::move(detail)};
}

}  // namespace shdial
