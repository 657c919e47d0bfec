#!/usr/bin/env bash
# What a build leaves for a user: build/dos holds the seven programs of the
# set and nothing else (beside their ELF files and link maps in elf/); the
# test programs lie in their own folder, with copies of the seven, so that a
# test names every program by one folder.
#
#   dos_folders_test.sh DOS_DIR DOS_TEST_DIR
set -uo pipefail
dos=$1 tests=$2
failed=0
fail() { echo "FAILED: $*"; failed=1; }
set_programs="BRKBELL.COM BRKWATCH.COM IRQTONE.COM MEMREGS.COM MZPEEK.EXE REGSNAP.COM TICKHORN.COM"

found=$(cd "$dos" && ls | grep -v '^elf$' | sort | tr '\n' ' ' | sed 's/ $//')
[ "$found" = "$set_programs" ] || fail "$dos holds \"$found\", not the seven programs \"$set_programs\""
for p in $set_programs; do
  cmp -s "$dos/$p" "$tests/$p" || fail "$tests/$p is not the build's $p"
done
for p in WAITSEC.COM KEYS.COM RAISE73.COM; do
  [ -f "$tests/$p" ] || fail "the test program $p is not in $tests"
done
[ "$failed" = 0 ] && echo "build/dos holds the seven programs; the test programs and copies of the seven are in $tests"
exit "$failed"
