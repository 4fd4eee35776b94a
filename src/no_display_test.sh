#!/bin/sh
# The program started where there is no desktop: it must end at once with a clear message and
# a failure code, not fall back to a window nobody sees. Usage: no_display_test.sh PROGRAM
set -u
program=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
printf 'NAME=Z\201rich\r\nLONGITUDE=-8.5\r\nLATITUDE=47.4\r\nZONE=1\r\n' > SHDIAL.CFG
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$program" > out.txt 2> err.txt
code=$?
expected='shdial: no display found; start it from a desktop session'
if [ "$code" -eq 0 ] || [ "$code" -eq 124 ]; then
  echo "exit code $code: expected a failure at once"; cat err.txt; exit 1
fi
if [ "$(cat err.txt)" != "$expected" ]; then
  echo "standard error was:"; cat err.txt; exit 1
fi
echo "exit code $code, message as expected"
