#!/usr/bin/env bash
# The README's dosrun commands as a reader types them: from the top of the
# tree, every command of its "Try it" table and every dosrun line of its
# examples runs as written and ends with exit status 0.
#
#   readme_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1 build=$2
source "$(dirname "$0")/checks.sh" readme_test
# A folder like the top of the tree, with its build where the README has it;
# HOME a fresh folder for what the commands write there.
mkdir -p "$work/tree" "$work/home"
ln -s "$build" "$work/tree/build"

# The table: | `program` | `command` |
mapfile -t table < <(sed -n 's/^| `[a-z]*` | `\(.*\)` |$/\1/p' "$src/README.md")
[ "${#table[@]}" -ge 7 ] || fail "the README's Try it table has ${#table[@]} commands"
# The indented examples, with their continuation lines joined.
mapfile -t examples < <(awk '
  joining { line = line " " $0 }
  !joining && /^    build\/bench\/dosrun / { line = $0; joining = 1 }
  joining && !/\\$/ { gsub(/\\ +/, "", line); sub(/^ +/, "", line); print line; joining = 0 }
  ' "$src/README.md")
[ "${#examples[@]}" -ge 1 ] || fail "no build/bench/dosrun example found in the README"

for command in "${table[@]}" "${examples[@]}"; do
  case "$command" in
    build/bench/dosrun\ *) ;;
    *) fail "a README command that does not run from the top of the tree: $command"; continue ;;
  esac
  out=$(cd "$work/tree" && HOME="$work/home" bash -c "$command" 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "README command, exit status $status: $command
$(tail -n 5 <<<"$out")"
done

[ "$failed" = 0 ] && echo "the README's dosrun commands: all ran"
exit "$failed"
