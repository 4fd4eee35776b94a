#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a short while over its seeds, as CTest tests labelled "fuzz". Installs nothing:
# clang and its runtime come from scripts/deps.d. A fuzz target joins this stage by being declared
# with shdial_fuzz_target (cmake/ShdialTargets.cmake).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
echo "== libFuzzer targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSHDIAL_FUZZ=ON -DSHDIAL_BENCH=OFF -DSHDIAL_WINDOW=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
(cd build-fuzz && ctest --output-on-failure -j "$jobs" -L fuzz --timeout 300)
