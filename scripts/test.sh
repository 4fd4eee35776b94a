#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once under AddressSanitizer
# and UndefinedBehaviorSanitizer, once as released, and the libFuzzer targets for a short while.
# Both builds hold the FPU and the software-real variants, so every test of computing code runs
# twice.
#
# The three builds run side by side, and each one's tests start as soon as it is built, while
# the others still compile (a fuzz run tries a fixed number of inputs, so a busy machine makes
# it last longer, not test less). The tests labelled "paced" time the window by the clock and
# must not share the machine with a compiler: they run once every build is done (in the
# sanitizer build within its whole suite, which starts when the last build ends; in the release
# build on their own, after its suite).
# Each stage's output is shown whole when all have ended, the release build's last, and then a
# summary of each suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
export SHDIAL_JOBS=${SHDIAL_JOBS:-$(nproc)}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# build PRESET: configures and builds it, and leaves the mark PRESET.built (or PRESET.broken).
build() {
  local code=0
  SECONDS=0
  { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$SHDIAL_JOBS"; } || code=$?
  echo "-- built in $SECONDS s"
  [[ $code -eq 0 ]] && touch "$logs/$1.built" || touch "$logs/$1.broken"
  return $code
}

# until_built PRESET...: waits until each preset is built or broken, so that nothing compiles.
until_built() {
  local preset
  for preset in "$@"; do
    until [[ -e "$logs/$preset.built" || -e "$logs/$preset.broken" ]]; do sleep 0.1; done
  done
}

# tests PRESET [CTEST OPTIONS]: the preset's tests (its filter leaves out the long runs, gtest's
# disabled tests named *.LongRun, which are for runs by hand).
tests() {
  local preset=$1
  shift
  ctest --preset "$preset" -j "$SHDIAL_JOBS" "$@"
}

builds=(sanitizer release fuzz)

# start NAME COMMAND...: runs the command in the background, its output into the log NAME.
declare -A pid
start() {
  local name=$1
  shift
  "$@" > "$logs/$name" 2>&1 &
  pid[$name]=$!
}

sanitizer_stage() {
  build sanitizer || return 0
  until_built "${builds[@]}"
  tests sanitizer > "$logs/sanitizer.tests" 2>&1 || touch "$logs/sanitizer.failed"
}
release_stage() {
  build release || return 0
  tests release -LE paced > "$logs/release.tests" 2>&1 || touch "$logs/release.failed"
  until_built "${builds[@]}"
  tests release -L paced > "$logs/release.paced" 2>&1 || touch "$logs/release.failed"
}
fuzz_stage() {
  echo "== libFuzzer targets"
  build fuzz || return 0
  ctest --preset fuzz -j "$SHDIAL_JOBS" || touch "$logs/fuzz.failed"
}

start sanitizer sanitizer_stage
start release release_stage
start fuzz fuzz_stage

failed=()
for stage in "${builds[@]}"; do wait "${pid[$stage]}" || true; done
show() { [[ ! -e "$logs/$1" ]] || cat "$logs/$1"; }
for stage in fuzz sanitizer release; do
  case $stage in
    sanitizer) echo "== AddressSanitizer + UndefinedBehaviorSanitizer" ;;
    release) echo "== Release" ;;
  esac
  show "$stage"
  show "$stage.tests"
  show "$stage.paced"
  [[ ! -e "$logs/$stage.broken" ]] || failed+=("$stage build")
  [[ ! -e "$logs/$stage.failed" ]] || failed+=("$stage tests")
done

echo "== Summary"
for log in sanitizer.tests release.tests release.paced fuzz; do
  [[ -e "$logs/$log" ]] || continue
  printf '%-16s %s\n' "${log%.tests}:" "$(grep -E 'tests passed|tests failed out of' "$logs/$log" | tail -1)"
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
