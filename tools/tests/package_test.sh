#!/usr/bin/env bash
# The kit as a user of it meets it: installed into a fresh prefix, the
# examples copied out of the tree and built against it, and run on the
# bench and in dosbox, all by the commands of doc/resident-guide.md, whose
# pieces of code must be the examples' files and whose outputs must be what
# the runs print (with the numbers left out: addresses and counts follow the
# kit's size).
#
#   package_test.sh SOURCE_DIR BUILD_DIR DOS_DIR COMPILER_ID CXX ASM
#
# The copies are built with the tree's compilers (CXX and ASM), so that
# their programs can be compared with the tree's.
set -uo pipefail
src=$1 build=$2 dos=$3 compiler=$4
export CXX=$5 ASM=$6
source "$(dirname "$0")/checks.sh" package_test
guide=$src/doc/resident-guide.md
user_home=$HOME

# -- the guide's blocks: each fenced block right after a marker line ----------
# <!-- examples/... --> a piece of that file; <!-- commands --> commands;
# <!-- run --> commands whose output the next <!-- output --> block shows.
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '
  inblock && /^```/ { inblock = 0; close(file); next }
  inblock { print > file; next }
  tag != "" {
    if (!/^```/) { print "marker " tag " not followed by a block at line " NR > "/dev/stderr"; bad = 1 }
    else { n++; file = sprintf("%s/%03d", dir, n); printf "" > file; print n, tag > (dir "/index"); inblock = 1 }
    tag = ""; next
  }
  /^<!-- .* -->$/ { tag = $0; sub(/^<!-- /, "", tag); sub(/ -->$/, "", tag) }
  END { exit bad }' "$guide" || fail "the guide's markers are broken"
[ -s "$work/blocks/index" ] || { echo "FAILED: no marked block in $guide"; exit 1; }

# Every file of the two examples is the guide's pieces of it, in order.
mkdir -p "$work/pieces"
while read -r n tag; do
  case "$tag" in
    examples/*)
      [ -f "$src/$tag" ] || fail "the guide quotes $tag, which is not there"
      mkdir -p "$work/pieces/$(dirname "$tag")"
      cat "$work/blocks/$(printf %03d "$n")" >> "$work/pieces/$tag" ;;
    commands|run|output) ;;
    *) fail "the guide has a marker of no known kind: $tag" ;;
  esac
done < "$work/blocks/index"
for example in tickcnt meminfo; do
  for f in "$src/examples/$example"/*; do
    rel=examples/$example/$(basename "$f")
    if [ ! -f "$work/pieces/$rel" ]; then
      fail "the guide does not show $rel"
    elif ! cmp -s "$f" "$work/pieces/$rel"; then
      fail "the guide's pieces of $rel are not the file:
$(diff "$work/pieces/$rel" "$f" | head -20)"
    fi
  done
done

# -- the guide's commands, in order, from a folder that has this tree's build
# and examples, with HOME a fresh folder -----------------------------------
mkdir -p "$work/tree" "$work/home"
ln -s "$build" "$work/tree/build"
ln -s "$src/examples" "$work/tree/examples"
runs=0 last_run=""
while read -r n tag; do
  block=$work/blocks/$(printf %03d "$n")
  case "$tag" in
    commands|run)
      (cd "$work/tree" && HOME="$work/home" bash -e "$block") > "$block.out" 2>&1
      status=$?
      if [ "$status" != 0 ] || { [ "$tag" = commands ] && grep -qi "warning" "$block.out"; }; then
        fail "the guide's commands (exit status $status):
$(cat "$block")
printed:
$(tail -n 30 "$block.out")"
        break
      fi
      [ "$tag" = run ] && { runs=$((runs + 1)); last_run=$block; cp "$block.out" "$work/run$runs"; } ;;
    output)
      normal() { tr -d '\r' < "$1" | sed -E -e 's/[0-9A-F]{4}:[0-9A-F]{4}/SSSS:OOOO/g' -e 's/[0-9]+/N/g'; }
      if [ -z "$last_run" ]; then
        fail "the guide shows an output before any run"
      elif ! diff <(normal "$block") <(normal "$last_run.out") > "$block.diff"; then
        fail "the guide shows another output than its run prints (numbers aside):
$(cat "$block.diff")"
      fi
      last_run="" ;;
  esac
done < "$work/blocks/index"
[ "$runs" = 2 ] || fail "the guide's runs did not all run: $runs of 2 (the bench, dosbox)"

# -- what the runs show: MEMINFO before, with TICKCNT resident and after the
# unload; TICKCNT found again and unloaded ---------------------------------
# check_story NAME FILE [MAX_TICKS]: with MAX_TICKS, TICKCNT must have
# counted more than none and at most that many.
check_story() {
  local name=$1 file=$2 max=${3:-} vectors frees hook before counted
  mapfile -t vectors < <(sed -n 's/^INT 1Ch leads to \([0-9A-F:]*\)$/\1/p' "$file")
  mapfile -t frees < <(sed -n 's/^Largest free DOS block: \([0-9]*\) paragraphs$/\1/p' "$file")
  hook=$(sed -n 's/.*INT 1Ch at \([0-9A-F:]*\); before them [0-9A-F:]*, \([0-9A-F:]*\)$/\1/p' "$file")
  before=$(sed -n 's/.*INT 1Ch at \([0-9A-F:]*\); before them [0-9A-F:]*, \([0-9A-F:]*\)$/\2/p' "$file")
  counted=$(sed -n 's/^TICKCNT counted \([0-9]*\) ticks$/\1/p' "$file")
  if [ "${#vectors[@]}" != 3 ] || [ "${#frees[@]}" != 3 ] || [ -z "$hook" ] || [ -z "$counted" ]; then
    fail "$name: not three MEMINFO reports, an installation and an unload:
$(cat "$file")"
    return
  fi
  [ "${vectors[0]}" = "$before" ] || fail "$name: TICKCNT found INT 1Ch at $before, MEMINFO at ${vectors[0]}"
  [ "${vectors[1]}" = "$hook" ] || fail "$name: INT 1Ch leads to ${vectors[1]} while TICKCNT is resident, not to its header at $hook"
  [ "${vectors[2]}" = "${vectors[0]}" ] || fail "$name: INT 1Ch leads to ${vectors[2]} after the unload, not back to ${vectors[0]}"
  [ "${frees[1]}" -lt "${frees[0]}" ] || fail "$name: TICKCNT resident took no memory: ${frees[*]}"
  [ "${frees[2]}" = "${frees[0]}" ] || fail "$name: the unload did not give all of it back: ${frees[*]}"
  grep -q "^TICKCNT is resident already (id 0, signature TICKCNT)\.$" "$file" || fail "$name: the second start did not find the first"
  [ "$(grep -E '^(Unloading|TICKCNT counted .*|Unloaded)$' "$file" | sed 's/ [0-9]* / N /' | tr '\n' '|')" = "Unloading|TICKCNT counted N ticks|Unloaded|" ] ||
    fail "$name: not Unloading, the count, Unloaded in this order: $(cat "$file")"
  [ -z "$max" ] || { [ "$counted" -gt 0 ] && [ "$counted" -le "$max" ]; } ||
    fail "$name: TICKCNT counted $counted ticks, not 1 to $max"
}
if [ "$runs" = 2 ]; then
  tr -d '\r' < "$work/run1" > "$work/bench.txt"
  check_story bench "$work/bench.txt" 60
  exits=$(sed -n '/^--- exits$/,/^--- speaker/p' "$work/bench.txt" | sed -n 's/^\(TICKCNT\|MEMINFO\) *code *0 *\([a-z]*\).*/\1 \2/p' | tr '\n' ' ')
  [ "$exits" = "MEMINFO normal TICKCNT resident MEMINFO normal TICKCNT normal MEMINFO normal " ] ||
    fail "bench: the programs did not end so: $exits"
  check_story dosbox "$work/run2"
fi

# -- the programs are the tree's own, and nothing of the copies' builds names
# the tree ----------------------------------------------------------------
for f in tickcnt/build/dos/TICKCNT.COM meminfo/build/dos/MEMINFO.COM; do
  cmp -s "$work/home/$f" "$dos/$(basename "$f")" || fail "$f built out of the tree is not the tree's $(basename "$f")"
done
# HOTLOG, the pop-up example, by the guide's own commands from the installed
# copy of the examples: the same program as the tree's.
cp -r "$work/home/doskit/share/doskit/examples/hotlog" "$work/home/"
if cmake -S "$work/home/hotlog" -B "$work/home/hotlog/build" -DCMAKE_PREFIX_PATH="$work/home/doskit" >"$work/hotlog.log" 2>&1 &&
   cmake --build "$work/home/hotlog/build" >>"$work/hotlog.log" 2>&1; then
  cmp -s "$work/home/hotlog/build/dos/HOTLOG.COM" "$dos/HOTLOG.COM" || fail "HOTLOG.COM built out of the tree is not the tree's"
else
  fail "hotlog did not build against the installed kit: $(cat "$work/hotlog.log")"
fi
named=$(grep -rIl -e "$src" -e "$(cd "$build" && pwd)" "$work/home/tickcnt" "$work/home/meminfo" 2>/dev/null)
[ -z "$named" ] || fail "the out-of-tree builds name the source tree or its build: $named"

# -- the installed tools ---------------------------------------------------
prefix=$work/home/doskit
for tool in dosrun tonecap dosbox-run dosbox-x-run; do
  [ -x "$prefix/bin/$tool" ] || { fail "bin/$tool is not installed"; continue; }
  "$prefix/bin/$tool" --help > "$work/$tool.help" 2>&1 || fail "installed $tool --help: $(head -3 "$work/$tool.help")"
done
# The installed runner finds its npm package where the tree's does.
[ "$(HOME=$user_home "$prefix/share/doskit/dosbox-x/install" --dir)" = "$(HOME=$user_home "$src/tools/dosbox-x/install" --dir)" ] ||
  fail "the installed dosbox-x runner looks for its npm package elsewhere than the tree's"

# -- dos_program refuses what would build wrong -----------------------------
# name|LANGUAGES|SOURCE FILE|its text|what the build must say ("" to build).
# clang's assembler sizes an IRET without a word, so the first case is g++'s.
fixture=0
while IFS='|' read -r name languages source text expected; do
  fixture=$((fixture + 1))
  [ "$fixture" != 1 ] || [ "$compiler" = GNU ] || continue
  dir=$work/fixture$fixture
  mkdir -p "$dir"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(f LANGUAGES %s)\nfind_package(doskit REQUIRED)\ndos_program(f FILE F.COM SOURCES %s)\n' \
    "$languages" "$source" > "$dir/CMakeLists.txt"
  printf '%b' "$text" > "$dir/$source"
  { cmake -S "$dir" -B "$dir/build" -DCMAKE_PREFIX_PATH="$prefix" && cmake --build "$dir/build"; } > "$dir/log" 2>&1
  status=$?
  if [ -z "$expected" ]; then
    [ "$status" = 0 ] && [ -f "$dir/build/dos/F.COM" ] && ! grep -qi warning "$dir/log" ||
      fail "$name: did not build cleanly: $(tail -5 "$dir/log")"
  else
    [ "$status" != 0 ] && grep -qF "$expected" "$dir/log" || fail "$name: not refused with \"$expected\": $(tail -5 "$dir/log")"
  fi
done <<'EOF'
an IRET the assembler must size|CXX|f.cpp|asm(".pushsection .text.f,\\"ax\\"\\nf: iret\\n.popsection");\nextern "C" int main() { return 0; }\n|generating 16-bit `iret' for .code16gcc directive
the IRET written 16-bit|CXX|f.cpp|asm(".pushsection .text.f,\\"ax\\"\\nf: iretw\\n.popsection");\nextern "C" int main() { return 0; }\n|
assembly without ASM|CXX|f.S|.code16\\n.globl main\\nmain: retl\\n|name ASM among the project's languages
EOF

[ "$failed" = 0 ] && echo "the installed kit and its guide: all checks passed"
exit "$failed"
