#!/usr/bin/env bash
# Bench tests keep their drives C: in $TMPDIR, each in a folder of its own:
# two copies of the same tests at once (two checkouts testing) do not
# collide, and a test that passed leaves nothing behind.
#
#   bench_drive_test.sh BENCH_TEST_PROGRAM
set -uo pipefail
program=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/bench_drive_test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/t"
filter='com_and_exe/hello.*:loader.*'
TMPDIR="$tmp/t" "$program" --gtest_filter="$filter" > "$tmp/1.log" 2>&1 & first=$!
TMPDIR="$tmp/t" "$program" --gtest_filter="$filter" > "$tmp/2.log" 2>&1 & second=$!
failed=0
wait "$first" || { echo "FAILED: the first copy failed:"; cat "$tmp/1.log"; failed=1; }
wait "$second" || { echo "FAILED: the second copy failed:"; cat "$tmp/2.log"; failed=1; }
grep -q "PASSED" "$tmp/1.log" || { echo "FAILED: no test ran"; failed=1; }
left=$(ls -A "$tmp/t")
[ -z "$left" ] || { echo "FAILED: left in TMPDIR: $left"; failed=1; }
[ "$failed" = 0 ] && echo "bench drives: unique, in TMPDIR, removed"
exit "$failed"
