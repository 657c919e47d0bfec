# What the tests of the first steps share; each sources it right after
# `set -uo pipefail`, with its own name:
#
#   source "$(dirname "$0")/checks.sh" NAME
#
# A work folder $work, removed at exit; fail MESSAGE, which reports a check
# that failed and lets the script go on to the next (it ends with
# `exit "$failed"`); and run_in_own_tmp.
work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# run_in_own_tmp NAME COMMAND ARG...: the command with TMPDIR at a folder of
# its own; sets status, out, err and left (what stayed in that TMPDIR).
run_in_own_tmp() {
  local name=$1; shift
  mkdir -p "$work/$name/tmp"
  TMPDIR="$work/$name/tmp" "$@" >"$work/$name/out" 2>"$work/$name/err"
  status=$?
  out=$(cat "$work/$name/out") err=$(cat "$work/$name/err") left=$(ls -A "$work/$name/tmp")
}
