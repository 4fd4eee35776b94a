// shdial and shdial-nofpu: the program in a window.
#include <cstdio>
#include <memory>

#include "platform/display/display.h"
#include "platform/display/window.h"
#include "shell/run_program.h"
#if !SHDIAL_SOFT_REAL
#include "platform/cpu.h"
#endif

int main() {
#if !SHDIAL_SOFT_REAL
  // This build computes on the floating-point unit; the software-real build needs none.
  if (!shdial::cpu::HasFpu()) {
    std::fputs("Numeric co-processor required\n", stderr);
    return 1;
  }
#endif
  const std::unique_ptr<shdial::display::Display> window = shdial::display::OpenWindowDisplay();
  if (!window) return 1;  // the reason is on standard error
  return shdial::display::RunOnDisplay(*window, [] { shdial::RunProgram(); });
}
