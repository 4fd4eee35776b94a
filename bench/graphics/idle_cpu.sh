#!/usr/bin/env bash
# CPU use of shdial in its window while it waits at the year entry (blinking cursor bar), on a
# virtual X server. Needs the Debian packages xvfb and xdotool (not needed by the build).
#   bench/graphics/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
app=""
xvfb=""
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1200x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
cp "$top/data/SHDIAL.CFG" "$work/"
(cd "$work" && DISPLAY=$display exec "$build/src/shdial") &
app=$!
sleep 2
window=$(DISPLAY=$display xdotool search --name SHADOWDIAL | tail -1)
DISPLAY=$display xdotool key --window "$window" space  # past the title screen
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "CPU at the year entry: %.2f %% of one core over %d s\n", 100 * t / hz / s, s }'
