// shdial-script: the real program on the headless display, driven by a key script.
#include <string_view>
#include <vector>

#include "script_runner.h"
#include "shell/run_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return shdial::script::RunScriptCommand(args, [] { shdial::RunProgram(); });
}
