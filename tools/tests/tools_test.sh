#!/usr/bin/env bash
# dosbox-run and tonecap as a new user meets them: --help, bad arguments,
# what a headless run prints and what it leaves in $TMPDIR.
#
#   tools_test.sh DOSBOX_RUN TONECAP DOS_DIR
set -uo pipefail
dosbox_run=$1 tonecap=$2 dos=$3
source "$(dirname "$0")/checks.sh" tools_test
# run NAME COMMAND ARG...: with TMPDIR at a folder of its own (checks.sh).
run() { run_in_own_tmp "$@"; }

# --help and -h: the usage on standard output, exit 0, nothing on stderr.
while read -r name tool flag; do
  run "$name" "$tool" "$flag"
  [ "$status" = 0 ] && [ -z "$err" ] || fail "$name $flag: exit status $status, stderr: $err"
  head -n1 <<<"$out" | grep -q "^usage: $name " || fail "$name $flag: no usage line first: $out"
done <<EOF
dosbox-run $dosbox_run --help
dosbox-run $dosbox_run -h
tonecap $tonecap --help
tonecap $tonecap -h
EOF
grep -qF -- "--out DIR" "$work/dosbox-run/out" && grep -qF "Exit status" "$work/dosbox-run/out" ||
  fail "dosbox-run --help names neither --out nor the exit statuses: $(cat "$work/dosbox-run/out")"
grep -qF "frequency" "$work/tonecap/out" && grep -qF "WAVE" "$work/tonecap/out" ||
  fail "tonecap --help does not say what it reads and prints: $(cat "$work/tonecap/out")"

# The project's own commands: --help and -h print the usage and end 0 (a
# --help is never a build folder, an output folder or a package name); an
# unknown option ends 2 with a pointer to --help.
top=$(cd "$(dirname "$0")/../.." && pwd)
while read -r name script bad; do
  for flag in --help -h; do
    run "$name$flag" "$top/$script" "$flag"
    [ "$status" = 0 ] && [ -z "$err" ] || fail "$script $flag: exit status $status, stderr: $err"
    head -n1 <<<"$out" | grep -q "^usage: .*$(basename "$script") " || fail "$script $flag: no usage line first: $out"
  done
  [ "$bad" = - ] && continue
  run "$name-bad" "$top/$script" "$bad"
  [ "$status" = 2 ] && grep -qF -- "--help" <<<"$err" || fail "$script $bad: exit status $status, stderr: $err"
done <<EOF
run-demo run-demo.sh --nope
build tools/build --nope
install-deps tools/install-deps --nope
run-tests run-tests.sh -
EOF

# Bad arguments: exit 2, the reason and the usage or a pointer to it on stderr.
run tonecap_none "$tonecap"
[ "$status" = 2 ] && grep -q "^usage: tonecap" <<<"$err" || fail "tonecap without a file: status $status, $err"
run tonecap_missing "$tonecap" "$work/no-such.wav"
[ "$status" = 1 ] && grep -q "^tonecap: " <<<"$err" || fail "tonecap on a missing file: status $status, $err"
while IFS='|' read -r name reason args; do
  read -ra argv <<<"$args"
  run "$name" "$dosbox_run" "${argv[@]}"
  [ "$status" = 2 ] || fail "$name: exit status $status, not 2: $err"
  grep -qF "dosbox-run: $reason" <<<"$err" && grep -qF "(dosbox-run --help for the options)" <<<"$err" ||
    fail "$name: not \"$reason\" and the pointer to --help: $err"
  [ -z "$left" ] || fail "$name: left in TMPDIR: $left"
done <<EOF
dosbox_unknown|unknown option --nope|--nope HELLO.COM
dosbox_no_value|--file needs a value|--file
dosbox_no_command|no command given|--file $dos/HELLO.COM
dosbox_timeout_word|--timeout needs a whole number of seconds, not "abc"|--timeout abc HELLO.COM
dosbox_timeout_negative|--timeout needs a whole number of seconds, not "-5"|--timeout -5 HELLO.COM
dosbox_missing_file|no such file: $work/NOPE.COM|--file $work/NOPE.COM HELLO.COM
EOF

# Headless without --out: what each command wrote, under its command line,
# and nothing left in TMPDIR.  A command that redirects its output itself
# keeps it.
run headless "$dosbox_run" --file "$dos/HELLO.COM" HELLO.COM 'HELLO.COM > OUT.TXT' HELLO.COM
[ "$status" = 0 ] || fail "headless run: exit status $status: $err"
expected=$'C:\\> HELLO.COM\nhello\nworld\nC:\\> HELLO.COM > OUT.TXT\nC:\\> HELLO.COM\nhello\nworld'
[ "$out" = "$expected" ] || fail "headless run printed:
$out
not:
$expected"
[ -z "$left" ] || fail "headless run left in TMPDIR: $left"

# With --out the commands run as given: nothing printed, the drive kept with
# only what the programs wrote.
run kept "$dosbox_run" --out "$work/kept/c" --file "$dos/HELLO.COM" 'HELLO.COM > OUT.TXT' HELLO.COM
[ "$status" = 0 ] && [ -z "$out" ] || fail "--out run: exit status $status, printed: $out"
[ "$(ls "$work/kept/c" | tr '\n' ' ')" = "HELLO.COM OUT.TXT " ] || fail "--out run left on C: $(ls "$work/kept/c")"
[ -z "$left" ] || fail "--out run left in TMPDIR: $left"

# A file put into a folder of C: (the folder made), and a command that names
# a program that is not there: status 6 and a line that says which.
run folders "$dosbox_run" --out "$work/folders/c" --file "$dos/HELLO.COM=PROJ/HELLO.COM" 'PROJ\HELLO.COM > OUT.TXT'
[ "$status" = 0 ] && [ -f "$work/folders/c/PROJ/HELLO.COM" ] || fail "--file into a folder: status $status, $err"
run not_there "$dosbox_run" --file "$dos/HELLO.COM" NOPE.COM HELLO.COM
[ "$status" = 6 ] && grep -qF "dosbox-run: no such program: NOPE.COM" <<<"$err" && grep -qF "world" <<<"$out" ||
  fail "a missing program: status $status, $err"

# Ctrl-C in a terminal (SIGINT to the whole process group, which perl puts
# on its own and gives back the default action for SIGINT that a test
# runner may have left ignored): dosbox-run ends at once with 130, dosbox
# with it, nothing left in TMPDIR.
mkdir -p "$work/ctrl_c/tmp"
TMPDIR="$work/ctrl_c/tmp" perl -e '$SIG{INT} = "DEFAULT"; setpgrp(0, 0); exec @ARGV' \
  "$dosbox_run" --file "$dos/WAITSEC.COM" "WAITSEC.COM 60" >/dev/null 2>&1 &
runner=$!
sleep 3
kill -INT -- "-$runner"
for _ in $(seq 100); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$runner" 2>/dev/null; then
  fail "Ctrl-C: dosbox-run still runs 10 s after it"
  kill -KILL -- "-$runner"
fi
wait "$runner"
status=$?
[ "$status" = 130 ] || fail "Ctrl-C: exit status $status, not 130"
[ -z "$(ls -A "$work/ctrl_c/tmp")" ] || fail "Ctrl-C: left in TMPDIR: $(ls -A "$work/ctrl_c/tmp")"

[ "$failed" = 0 ] && echo "dosbox-run and tonecap: all checks passed"
exit "$failed"
