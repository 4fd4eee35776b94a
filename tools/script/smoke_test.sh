#!/usr/bin/env bash
# The script runner as a command, on the real program: snapshots, exit codes, the run-time error.
#   smoke_test.sh SHDIAL_SCRIPT SHDIAL_CFG
set -euo pipefail
runner=$1
config=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$config" SHDIAL.CFG
code=0
"$runner" --keys "x96{Enter}" --out snaps 2>stderr.txt || code=$?
[[ $code -eq 124 ]] || fail "ran-out run exited with $code"
grep -q "VERSION 1.6E" snaps/0001.txt || fail "no title screen in 0001.txt"
[[ -f snaps/0001.attr ]] || fail "no 0001.attr"
grep -q "ran out" stderr.txt || fail "no word on standard error of the script running out"

rm SHDIAL.CFG
code=0
"$runner" --keys "" --out missing 2>stderr.txt || code=$?
[[ $code -eq 2 ]] || fail "missing SHDIAL.CFG exited with $code"
last=$(ls missing/*.txt | tail -1)
grep -q "Runtime error 2" "$last" || fail "no run-time error on the last screen"
grep -q "Runtime error 2" stderr.txt || fail "no run-time error on standard error"

code=0
"$runner" --keys "{Nope}" --out bad 2>/dev/null || code=$?
[[ $code -eq 64 ]] || fail "a bad key script exited with $code"
echo "ok"
