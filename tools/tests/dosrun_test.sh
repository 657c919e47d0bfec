#!/usr/bin/env bash
# dosrun as a new user meets it: --help, the order and words of its messages,
# its exit statuses, the picture, and the temporary drive it leaves behind.
#
#   dosrun_test.sh DOSRUN DOS_DIR
set -uo pipefail
dosrun=$1 dos=$2
source "$(dirname "$0")/checks.sh" dosrun_test
# run NAME ARG...: dosrun with TMPDIR at a folder of its own (checks.sh).
run() { run_in_own_tmp "$1" "$dosrun" "${@:2}"; }

# --help and -h: the usage on standard output, exit 0.
for flag in --help -h; do
  run help "$flag"
  [ "$status" = 0 ] || fail "dosrun $flag: exit status $status"
  for part in --file --drive --keys --key-at --ticks --idle --svg --eoi-first --break-through-int1bh Ctrl-Break "(limit)" "(failure)" "Exit status"; do
    grep -qF -- "$part" <<<"$out" || fail "dosrun $flag does not mention $part"
  done
done

# Bad arguments: exit 2 and a pointer to --help.
run bad --ticks many HELLO.COM
[ "$status" = 2 ] && grep -q "dosrun --help" <<<"$err" || fail "bad --ticks: status $status, $err"

# More bad arguments, each found only once the temporary drive is there: the
# reason, the same pointer to --help, exit 2, and no drive left behind.
while IFS='|' read -r name reason args; do
  read -ra argv <<<"$args"
  run "$name" "${argv[@]}"
  [ "$status" = 2 ] || fail "$name: exit status $status, not 2: $err"
  grep -qF "$reason" <<<"$err" || fail "$name: the reason \"$reason\" is not said: $err"
  [ "$(tail -n1 <<<"$err")" = "(dosrun --help for the options)" ] || fail "$name: no pointer to --help last: $err"
  [ -z "$(ls -A "$work/$name/tmp")" ] || fail "$name: left in TMPDIR: $(ls "$work/$name/tmp")"
done <<EOF
bad_key|unknown key name "Ctrl-Q9"|--file $dos/HELLO.COM --keys a,Ctrl-Q9 HELLO.COM
bad_key_at|unknown key name "Shift"|--file $dos/HELLO.COM --key-at 5:Shift HELLO.COM
missing_file|cannot copy $work/NOPE.COM|--file $work/NOPE.COM HELLO.COM
negative_idle|bad number for --idle: -1|--file $dos/HELLO.COM --idle -1 HELLO.COM
negative_ticks|bad number for --ticks: -1|--file $dos/HELLO.COM --ticks -1 HELLO.COM
negative_key_at|bad number for --key-at: -5|--file $dos/HELLO.COM --key-at -5:u HELLO.COM
negative_map_at|bad number for --map-at: -1|--file $dos/HELLO.COM --map-at -1 HELLO.COM
signed_ticks|bad number for --ticks: +5|--file $dos/HELLO.COM --ticks +5 HELLO.COM
EOF

# A missing program: the reason first, then the stop, exit 1.
run missing NOPE.COM
[ "$status" = 1 ] || fail "missing program: exit status $status"
[ "$(head -n1 <<<"$err")" = "dosrun: bench: cannot start NOPE.COM: no such file on drive C:" ] ||
  fail "missing program: the first message is not the reason: $err"
grep -q "NOPE.COM stopped (failure: " <<<"$err" || fail "missing program: no explained stop: $err"

# A program still running at the limit: said so, exit 1.
run limit --file "$dos/KEYS.COM" --ticks 5 KEYS.COM
[ "$status" = 1 ] && grep -q "KEYS.COM did not end within 5 ticks (limit: still running when its ticks ran out)" <<<"$err" ||
  fail "limit: status $status, $err"

# The README's example: tickhorn beeps twice, a second copy unloads it on
# "u" at tick 150, and the picture goes where it is asked to.
run example --file "$dos/TICKHORN.COM" --key-at 150:u --idle 50 --svg "$work/tick.svg" TICKHORN.COM TICKHORN.COM
[ "$status" = 0 ] || fail "README example: exit status $status: $err"
[ "$(grep -c " on  divisor   596" <<<"$out")" = 2 ] || fail "README example: not two tones: $out"
grep -q "^Successfully" <<<"$out" || fail "README example: not unloaded: $out"
for part in "<title>PC speaker: TICKHORN.COM, TICKHORN.COM</title>" ">speaker</text>" ">time: timer ticks" ">TICKHORN 2002 Hz<" \
    ">key u<" ">TICKHORN unloaded<" ">TICKHORN stays resident<" ">TICKHORN ends<"; do
  grep -qF "$part" "$work/tick.svg" || fail "the picture has no $part"
done
[ -z "$(ls -A "$work/example/tmp")" ] || fail "dosrun left its temporary drive behind: $(ls "$work/example/tmp")"

# --guard: an unload that takes its hook out from under a later program's
# hook header writes that header's `prev`, the chain's own write: said as a
# hook link, exit 0.  A store into memory the program does not own is a
# stray write, exit 1.
run guard_splice --guard --file "$dos/TICKHORN.COM" --file "$dos/HOOKER.COM" --keys u \
  TICKHORN.COM "HOOKER.COM HDR 2D 08" TICKHORN.COM
[ "$status" = 0 ] || fail "guard, unload through a later header: exit status $status: $err"
[ "$(grep -c "^guard: hook link written: 4 bytes at .* (prev of a hook header" <<<"$out")" = 2 ] ||
  fail "guard, unload through a later header: not two hook links: $out"
! grep -q "stray write" <<<"$out" || fail "guard, unload through a later header: a stray write: $out"
run guard_stray --guard --file "$dos/STRAY.COM" STRAY.COM
[ "$status" = 1 ] && grep -q "^guard: stray write of 1 bytes" <<<"$out" || fail "guard, a stray write: status $status, $out"

# --map and --map-at: the blocks and the chains, after the run and at a
# tick on the way; past a bare far jump (no header) the chain goes on from
# what the vector held when HOOKER wrote it; a tick the run never reached
# is said so.
run map --file "$dos/TICKHORN.COM" --file "$dos/HOOKER.COM" --idle 5 --map --map-at 99999 --map-at 3 \
  TICKHORN.COM "HOOKER.COM HDR 2D 08" "HOOKER.COM RAW 1C"
[ "$status" = 0 ] || fail "map: exit status $status: $err"
[ "$(grep -c "^INT 08h  HOOKER [0-9A-F:]* -> TICKHORN [0-9A-F:]* -> BIOS F000:[0-9A-F]*$" <<<"$out")" = 2 ] ||
  fail "map: not the INT 08h chain at tick 3 and after the run: $out"
[ "$(grep -c "^INT 1Ch  HOOKER [0-9A-F:]* -> (from the write) BIOS F000:[0-9A-F]*$" <<<"$out")" = 2 ] ||
  fail "map: not the INT 1Ch chain on from HOOKER's write at tick 3 and after the run: $out"
grep -q "^  [0-9A-F]\{4\} .* TICKHORN  program$" <<<"$out" || fail "map: no block line of TICKHORN: $out"
[ "$(grep "^--- map" <<<"$out")" = "--- map at tick 3
--- map at tick 99999: not reached (the run ended at tick 5)
--- map after the run" ] || fail "map: not the three maps in order: $out"

# A picture that cannot be written: refused before the run, or an error after.
run svg_dir --file "$dos/HELLO.COM" --svg "$work/no/such/folder/x.svg" HELLO.COM
[ "$status" = 2 ] && grep -q "cannot write $work/no/such/folder/x.svg" <<<"$err" || fail "svg into a missing folder: status $status, $err"
run svg_full --file "$dos/HELLO.COM" --svg /dev/full HELLO.COM
[ "$status" = 1 ] && grep -q "cannot write /dev/full" <<<"$err" || fail "svg onto a full device: status $status, $err"

# Stopped early by a signal: Ctrl-C (SIGINT to the whole process group,
# which perl puts on its own and gives back the default action for SIGINT
# that a test runner may have left ignored) ends the run at once with 130, a
# kill with 143; either way nothing is left in TMPDIR.  The program would
# run for minutes.
while read -r signal expected; do
  name=stopped_by_$signal
  mkdir -p "$work/$name/tmp"
  TMPDIR="$work/$name/tmp" perl -e '$SIG{INT} = "DEFAULT"; setpgrp(0, 0); exec @ARGV' \
    "$dosrun" --ticks 100000 --file "$dos/WAITSEC.COM" "WAITSEC.COM 3000" >/dev/null 2>&1 &
  runner=$!
  # Its drive made, it runs.
  for _ in $(seq 100); do [ -n "$(ls -A "$work/$name/tmp")" ] && break; sleep 0.05; done
  kill -"$signal" -- "-$runner"
  for _ in $(seq 100); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$runner" 2>/dev/null; then
    fail "SIG$signal: dosrun still runs 10 s after it"
    kill -KILL -- "-$runner"
  fi
  wait "$runner"
  status=$?
  [ "$status" = "$expected" ] || fail "SIG$signal: exit status $status, not $expected"
  [ -z "$(ls -A "$work/$name/tmp")" ] || fail "SIG$signal: left in TMPDIR: $(ls -A "$work/$name/tmp")"
done <<EOF
INT 130
TERM 143
EOF

# A reader that stops early (`| head -3`) closes the pipe long before the
# report's end (600 KB of trace): with SIGPIPE's default action that ends
# dosrun (the shell's 141), with SIGPIPE ignored the write's EPIPE is said
# and gives exit 1; either way nothing is left in TMPDIR.
while read -r action expected; do
  name=pipe_$action
  mkdir -p "$work/$name/tmp"
  TMPDIR="$work/$name/tmp" perl -e "\$SIG{PIPE} = '$action'; exec @ARGV" \
    "$dosrun" --trace --file "$dos/WAITSEC.COM" "WAITSEC.COM 3" 2>"$work/$name/err" | head -3 >"$work/$name/out"
  status=${PIPESTATUS[0]}
  err=$(cat "$work/$name/err")
  [ "$status" = "$expected" ] || fail "SIGPIPE $action: exit status $status, not $expected: $err"
  [ "$(head -n1 "$work/$name/out")" = "--- transcript" ] || fail "SIGPIPE $action: not the report's start: $(cat "$work/$name/out")"
  [ -z "$(ls -A "$work/$name/tmp")" ] || fail "SIGPIPE $action: left in TMPDIR: $(ls -A "$work/$name/tmp")"
  if [ "$action" = IGNORE ]; then
    [ "$err" = "dosrun: cannot write the report: Broken pipe" ] || fail "SIGPIPE ignored: not said: $err"
  else
    [ -z "$err" ] || fail "SIGPIPE: said: $err"
  fi
done <<EOF
DEFAULT 141
IGNORE 1
EOF

[ "$failed" = 0 ] && echo "dosrun: all checks passed"
exit "$failed"
