#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each over its seeds for the number of inputs it was declared with, as CTest tests
# labelled "fuzz" (the preset "fuzz"). scripts/test.sh runs the same stage beside the builds.
# Installs nothing: clang and its runtime come from scripts/deps.d. A fuzz target joins this stage
# by being declared with shdial_fuzz_target (cmake/ShdialTargets.cmake).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=${SHDIAL_JOBS:-$(nproc)}
echo "== libFuzzer targets"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
