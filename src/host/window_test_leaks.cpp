// In the window's test programs: SDL keeps some allocations of its own until the process ends,
// which the leak checker of the sanitizer build is told to leave alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libX11\n"; }
