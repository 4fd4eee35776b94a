#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once under AddressSanitizer
# and UndefinedBehaviorSanitizer, once as released (the last lines are CTest's summary). Both
# builds hold the FPU and the software-real variants, so every test of computing code runs twice.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
jobs=$(nproc)

configure_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # The long runs (gtest's disabled tests, named *.LongRun) are for runs by hand.
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 -E '[.]LongRun$')
}

if [[ -x scripts/test-fuzz.sh ]]; then
  scripts/test-fuzz.sh
fi
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DSHDIAL_SANITIZE=ON -DSHDIAL_BENCH=OFF \
  -DSHDIAL_NOFPU=ON
echo "== Release"
configure_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHDIAL_NOFPU=ON
