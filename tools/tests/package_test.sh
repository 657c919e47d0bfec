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
# Installs this test tries inside the tree, each under a name of its own,
# removed at the end even when an install went through.
strays=("$src/.package_test.$$" "$(cd "$build" && pwd)/.package_test.$$" "$src/examples/.package_test.$$")
trap 'rm -rf "$work" "${strays[@]}"' EXIT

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

# Every file of the three examples is the guide's pieces of it, in order.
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
for example in tickcnt meminfo hotlog; do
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
[ "$runs" = 3 ] || fail "the guide's runs did not all run: $runs of 3 (the bench, dosbox, HOTLOG on the bench)"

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
if [ "$runs" = 3 ]; then
  tr -d '\r' < "$work/run1" > "$work/bench.txt"
  check_story bench "$work/bench.txt" 60
  exits=$(sed -n '/^--- exits$/,/^--- speaker/p' "$work/bench.txt" | sed -n 's/^\(TICKCNT\|MEMINFO\) *code *0 *\([a-z]*\).*/\1 \2/p' | tr '\n' ' ')
  [ "$exits" = "MEMINFO normal TICKCNT resident MEMINFO normal TICKCNT normal MEMINFO normal " ] ||
    fail "bench: the programs did not end so: $exits"
  check_story dosbox "$work/run2"
  # HOTLOG: one hot key at the prompt, one line (an empty row), the unload's count.
  tr -d '\r' < "$work/run3" > "$work/hotlog.txt"
  grep -qx "HOTLOG wrote 1 lines" "$work/hotlog.txt" && [ "$(tail -n 1 "$work/hotlog.txt")" = "2024-03-15 10:00:01 " ] ||
    fail "HOTLOG on the bench: not one line written and counted:
$(cat "$work/hotlog.txt")"
fi

# -- the programs are the tree's own, and nothing of the copies' builds names
# the tree ----------------------------------------------------------------
for f in tickcnt/build/dos/TICKCNT.COM meminfo/build/dos/MEMINFO.COM hotlog/build/dos/HOTLOG.COM; do
  cmp -s "$work/home/$f" "$dos/$(basename "$f")" || fail "$f built out of the tree is not the tree's $(basename "$f")"
done
# The installed copies of the examples are the tree's, which the guide's
# commands built.
for example in tickcnt meminfo hotlog; do
  diff -r "$work/home/.local/doskit/share/doskit/examples/$example" "$src/examples/$example" > "$work/$example.diff" 2>&1 ||
    fail "the installed examples/$example is not the tree's: $(head -5 "$work/$example.diff")"
done
named=$(grep -rIl -e "$src" -e "$(cd "$build" && pwd)" "$work/home/tickcnt" "$work/home/meminfo" "$work/home/hotlog" 2>/dev/null)
[ -z "$named" ] || fail "the out-of-tree builds name the source tree or its build: $named"

# -- the installed tools ---------------------------------------------------
prefix=$work/home/.local/doskit
for tool in dosrun tonecap dosbox-run dosbox-x-run; do
  [ -x "$prefix/bin/$tool" ] || { fail "bin/$tool is not installed"; continue; }
  "$prefix/bin/$tool" --help > "$work/$tool.help" 2>&1 || fail "installed $tool --help: $(head -3 "$work/$tool.help")"
done
# The installed runner finds its npm package where the tree's does.
[ "$(HOME=$user_home "$prefix/share/doskit/dosbox-x/install" --dir)" = "$(HOME=$user_home "$src/tools/dosbox-x/install" --dir)" ] ||
  fail "the installed dosbox-x runner looks for its npm package elsewhere than the tree's"

# -- an install into the tree is refused, with one line and nothing installed:
# inside the sources, inside the build, and inside the sources through a
# symbolic link (the tree's examples/ in $work/tree) -----------------------
real_src=$(cd "$src" && pwd -P) real_build=$(cd "$build" && pwd -P)
while IFS='|' read -r given real kind folder; do
  out=$(cmake --install "$build" --prefix "$given" 2>&1)
  status=$?
  line="Not installed: the prefix $real lies inside this tree's $kind folder $folder; give one outside it"
  [ "$status" != 0 ] && grep -qF "$line" <<<"$out" ||
    fail "install into the tree's $kind folder ($given): not refused with \"$line\" (exit status $status): $(tail -3 <<<"$out")"
  [ ! -e "$real" ] || fail "install into the tree's $kind folder ($given): $(ls "$real" | tr '\n' ' ')installed all the same"
done <<EOF_CASES
${strays[0]}|$real_src/.package_test.$$|source|$real_src
${strays[1]}|$real_build/.package_test.$$|build|$real_build
$work/tree/examples/.package_test.$$|$real_src/examples/.package_test.$$|source|$real_src
EOF_CASES

# -- what a resident program must not do, refused at its build ---------------
# Copies of examples/tickcnt, each with one change (bash, run in the copy),
# built against the installed kit.  A fault is one line that names the
# function and the guide's section, and leaves no TICKCNT.COM; the others
# must build cleanly.  name|what the build must say ("" to build)|the change
# add_int60h: a handler of its own that program_on_install puts on INT 60h.
add_int60h() {
  sed 's/int1Ch/int60h/g' int1Ch.S > int60h.S && sed -i 's/int1Ch\.S/int1Ch.S int60h.S/' CMakeLists.txt &&
    printf '%s\n' '#include "kit/transient/start/dos.h"' 'extern "C" {' 'res_hdr int60h_hdr = RES_HDR_INIT;' \
      'void int60h();' 'void int60h_work() { ++ticks; }' '}' \
      'void program_on_install() { setvect(0x60, code_address(int60h)); }' >> tickcnt.cpp
}
section_ref="see \"What may run resident\" in $prefix/share/doskit/resident-guide.md"
variant=0
while IFS='|' read -r name expected change; do
  variant=$((variant + 1))
  dir=$work/variant$variant
  cp -r "$src/examples/tickcnt" "$dir"
  (cd "$dir" && eval "$change") || { fail "$name: the change did not apply"; continue; }
  { cmake -S "$dir" -B "$dir/build" -DCMAKE_PREFIX_PATH="$prefix" && cmake --build "$dir/build"; } > "$dir/log" 2>&1
  status=$?
  if [ -z "$expected" ]; then
    [ "$status" = 0 ] && [ -f "$dir/build/dos/TICKCNT.COM" ] && ! grep -qi warning "$dir/log" ||
      fail "$name: did not build cleanly: $(tail -5 "$dir/log")"
  else
    [ "$status" != 0 ] && grep -F "$expected" "$dir/log" | grep -qF "$section_ref" ||
      fail "$name: not refused with \"$expected ... ($section_ref)\": $(tail -8 "$dir/log")"
    [ ! -e "$dir/build/dos/TICKCNT.COM" ] || fail "$name: refused, but TICKCNT.COM is left to run"
  fi
done <<'EOF'
printf in on_unload|TICKCNT.COM: (anonymous namespace)::say_how_many() reaches printf, main-line code of the kit (kit/transient/io/print.cpp), from the resident part|sed -i 's/handler_printf(/printf(/' tickcnt.cpp && sed -i '1i #include "kit/transient/io/print.h"' tickcnt.cpp
a handler that program_on_install hooks, left out of RESIDENT|TICKCNT.COM: int60h is an interrupt handler (it enters the private stack or passes on to the handler before it) and lies past the resident part|add_int60h
the same handler among RESIDENT||add_int60h && sed -i 's/RESIDENT int1Ch/RESIDENT int1Ch int60h/' CMakeLists.txt
a root that the program does not define|TICKCNT.COM: RESIDENT names int1C, which the program does not define|sed -i 's/RESIDENT int1Ch/RESIDENT int1C int1Ch/' CMakeLists.txt
the kit's spine left out|TICKCNT.COM: int2dh, the kit's multiplex handler, lies past the resident part|sed -i 's/ ${KIT_RESIDENT_SPINE}//' CMakeLists.txt
the table's handler left out of RESIDENT (the table reaches it)||sed -i 's/RESIDENT int1Ch /RESIDENT /' CMakeLists.txt
EOF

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
