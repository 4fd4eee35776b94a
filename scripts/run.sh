#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working directory run/ and starts shdial there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target shdial
mkdir -p run
[[ -f run/SHDIAL.CFG ]] || cp data/SHDIAL.CFG run/SHDIAL.CFG
cp build/src/shell/shdial run/
cd run
exec ./shdial
