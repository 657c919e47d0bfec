#!/usr/bin/env bash
# The release for a DOS PC (`cmake --build build --target dist`, dist/), as
# a user gets it, in one of three parts:
#
#   files    the floppy image read back by mtools and from its own bytes
#            (1.44 MB, the label, 8.3 names only), every file equal to the
#            build's, READ.ME as DOS text with brkbell's Russian messages in
#            code page 866 as brkbell prints them on the bench; the zip's
#            listing and contents the same
#   dosbox   dosbox mounts the floppy image as A:, copies every file off it
#            unchanged, and runs MZPEEK and REGSNAP from it
#   freedos  FreeDOS (freedos-run --floppy-b) boots with the floppy as B:
#            and runs REGSNAP and MZPEEK from it; skipped (77) with one line
#            without $FREEDOS_IMAGE
#
#   dist_test.sh PART DIST_DIR DOS_DIR LABEL DOSRUN [RUNNER]
set -uo pipefail
part=$1 dist=$2 dos=$3 label=$4 dosrun=$5 runner=${6:-}
source "$(dirname "$0")/checks.sh" dist_test
# Folders and tools by their full paths: the checks change folders.
dist=$(realpath "$dist") dos=$(realpath "$dos") dosrun=$(realpath "$dosrun")
[ -z "$runner" ] || runner=$(realpath "$runner")
src=$(cd "$(dirname "$0")/../.." && pwd)
export MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1
img=$dist/doskit.img zip=$dist/doskit.zip
programs="BRKBELL.COM BRKWATCH.COM IRQTONE.COM MEMREGS.COM MZPEEK.EXE REGSNAP.COM TICKHORN.COM"
sorted() { tr ' ' '\n' | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }
files=$(sorted <<<"$programs READ.ME")
for f in "$img" "$zip" "$dist/READ.ME"; do
  [ -f "$f" ] || { echo "FAILED: $f is not there: the dist target did not make it"; exit 1; }
done

# What the bench's dosrun printed for its commands: the transcript, bytes as
# written (CR LF kept), between its "--- transcript" and "--- exits" lines.
transcript() { "$dosrun" "$@" | sed -n '/^--- transcript$/,/^--- exits$/p' | sed '1d;$d'; }
# MZPEEK.EXE reporting its own header, on the bench: what every DOS must
# write for it.
mzpeek_on_itself() {
  transcript --file "$dos/MZPEEK.EXE=PROJ/MZPEEK.EXE" --file "$dos/MZPEEK.EXE" --keys x MZPEEK.EXE > "$1"
  [ -s "$1" ] && grep -q $'^Press any key\\.\\.\\.\r$' "$1" || { echo "FAILED: mzpeek on the bench printed: $(cat "$1")"; exit 1; }
}
# check_regsnap NAME FILE DATE: REGSNAP's report (tabs, or the spaces a
# screen makes of them): the free block, thirteen registers with CS = DS = ES
# = SS (a .COM), then the date line.
check_regsnap() {
  local name=$1 file=$2 date=$3 text
  text=$(tr -d '\r' < "$file")
  local h='[0-9A-F]{4}' s='[[:blank:]]+'
  grep -Eq "^Free memory [0-9]+\$" <<<"$(sed -n 1p <<<"$text")" &&
    grep -Eq "^AX=$h${s}BX=$h${s}CX=$h${s}DX=$h\$" <<<"$(sed -n 2p <<<"$text")" &&
    grep -Eq "^CS=($h)${s}DS=\\1${s}ES=\\1${s}SS=\\1\$" <<<"$(sed -n 3p <<<"$text")" &&
    grep -Eq "^SI=$h${s}DI=$h${s}SP=$h${s}BP=$h\$" <<<"$(sed -n 4p <<<"$text")" &&
    grep -Eq "^FLAGS=$h\$" <<<"$(sed -n 5p <<<"$text")" &&
    grep -Eq "^$date\$" <<<"$(sed -n 6p <<<"$text")" ||
    fail "$name: REGSNAP's report is not the free block, the registers and the date $date:
$text"
}

case "$part" in
files)
  # -- the floppy from its own bytes: the boot sector's figures, then every
  # entry of the root folder (no long names: 8.3 only; the label)
  [ "$(stat -c %s "$img")" = 1474560 ] || fail "$img holds $(stat -c %s "$img") bytes, not 1474560 (1.44 MB)"
  byte() { od -An -tu1 -j "$1" -N 1 "$img" | tr -d ' '; }
  word() { od -An -tu2 -j "$1" -N 2 "$img" | tr -d ' '; }
  geometry="$(word 11) $(byte 13) $(word 14) $(byte 16) $(word 17) $(word 19) $(byte 21) $(word 22) $(word 24) $(word 26)"
  if [ "$geometry" != "512 1 1 2 224 2880 240 9 18 2" ]; then
    fail "the boot sector's figures (bytes a sector, sectors a cluster, reserved, FATs, root entries, sectors, media, sectors a FAT, a track, heads) are \"$geometry\", not a 1.44 MB floppy's"
  else
    # The root folder follows the boot sector and the two FATs: 224 entries.
    root=$(( (1 + 2 * 9) * 512 ))
    names=() labels=()
    for k in $(seq 0 223); do
      at=$((root + 32 * k))
      first=$(byte "$at")
      [ "$first" = 0 ] && break
      [ "$first" = 229 ] && continue  # a deleted entry
      attr=$(byte $((at + 11)))
      if [ "$attr" = 15 ]; then fail "the root folder holds a long-name entry: not 8.3 only"; continue; fi
      entry=$(dd if="$img" bs=1 skip="$at" count=11 2>/dev/null | tr -d '\0')
      if [ $((attr & 8)) = 8 ]; then labels+=("$(sed 's/ *$//' <<<"$entry")"); continue; fi
      base=$(sed 's/ *$//' <<<"${entry:0:8}") ext=$(sed 's/ *$//' <<<"${entry:8:3}")
      names+=("$base${ext:+.$ext}")
    done
    [ "${labels[*]:-}" = "$label" ] || fail "the floppy's volume label entries are \"${labels[*]:-}\", not \"$label\""
    [ "$(sorted <<<"${names[*]:-}")" = "$files" ] || fail "the floppy's root folder holds \"${names[*]:-}\", not \"$files\""
  fi

  # -- the floppy through mtools: the label, the listing, every file's bytes
  grep -qx " Volume label is $label *" <<<"$(mlabel -s -i "$img" ::)" ||
    fail "mlabel does not read the label $label: $(mlabel -s -i "$img" :: 2>&1)"
  listed=$(mdir -b -i "$img" ::/ | sed 's|^::/||' | sorted)
  [ "$listed" = "$files" ] || fail "mdir lists \"$listed\", not \"$files\""
  mkdir -p "$work/floppy"
  for f in $files; do
    mtype -i "$img" "::/$f" > "$work/floppy/$f" || fail "mtype ::/$f failed"
  done
  for p in $programs; do
    cmp -s "$work/floppy/$p" "$dos/$p" || fail "$p on the floppy is not build/dos/$p"
  done
  cmp -s "$work/floppy/READ.ME" "$dist/READ.ME" || fail "READ.ME on the floppy is not $dist/READ.ME"

  # -- READ.ME: DOS text, and the same text as its source
  readme=$work/floppy/READ.ME
  [ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "READ.ME does not end with CR LF"
  # Every LF has a CR before it, and there is no CR elsewhere.
  lf=$(wc -l < "$readme") crlf=$(LC_ALL=C grep -c $'\r$' "$readme") cr=$(tr -cd '\r' < "$readme" | wc -c)
  [ "$crlf" = "$lf" ] && [ "$cr" = "$lf" ] || fail "READ.ME has a line end other than CR LF ($lf LF, $crlf of them after a CR, $cr CR)"
  LC_ALL=C grep -naP '[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]' "$readme" && fail "READ.ME holds control characters other than CR LF"
  LC_ALL=C grep -naP '^.{80,}\r$' "$readme" && fail "READ.ME has lines wider than 79 columns (the lines above)"
  iconv -f CP866 -t UTF-8 "$readme" | tr -d '\r' | cmp -s - "$src/dist/READ.ME.in" ||
    fail "READ.ME read as code page 866 is not dist/READ.ME.in"
  for p in $programs; do
    LC_ALL=C grep -q "^$p " "$readme" || fail "READ.ME has no line for $p"
  done
  # Outside double quotes, plain ASCII; every quoted text that is not is
  # Cyrillic letters of code page 866 (80h-AFh, E0h-F1h) and ASCII, and a line
  # brkbell prints: on the bench, a second start that is answered "y".
  transcript --file "$dos/BRKBELL.COM" --keys y BRKBELL.COM BRKBELL.COM | tr -d '\r' > "$work/brkbell.txt"
  grep -q '^ID=' "$work/brkbell.txt" || fail "brkbell on the bench printed no report: $(cat "$work/brkbell.txt")"
  LC_ALL=C sed 's/"[^"]*"//g' "$readme" | LC_ALL=C grep -naP '[\x80-\xff]' &&
    fail "READ.ME has bytes beyond ASCII outside quotes (the lines above)"
  russian=0
  while IFS= read -r quoted; do
    LC_ALL=C grep -qP '[\x80-\xff]' <<<"$quoted" || continue
    russian=$((russian + 1))
    LC_ALL=C grep -qP '^([\x20-\x7e]|[\x80-\xaf]|[\xe0-\xf1])*$' <<<"$quoted" ||
      fail "READ.ME's \"$(iconv -f CP866 -t UTF-8 <<<"$quoted")\" holds bytes that are no Cyrillic letter of code page 866"
    grep -qxF -- "$quoted" "$work/brkbell.txt" ||
      fail "READ.ME's \"$(iconv -f CP866 -t UTF-8 <<<"$quoted")\" is no line brkbell prints: $(iconv -f CP866 -t UTF-8 "$work/brkbell.txt")"
  done < <(LC_ALL=C grep -oa '"[^"]*"' "$readme" | LC_ALL=C sed 's/^"//; s/"$//')
  [ "$russian" -gt 0 ] || fail "READ.ME quotes none of brkbell's Russian messages"

  # -- the zip: its listing, and every file as on the floppy
  zipped=$(cd "$work" && cmake -E tar tf "$zip" | sorted)
  [ "$zipped" = "$files" ] || fail "the zip lists \"$zipped\", not \"$files\" (the files at its top)"
  mkdir -p "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$zip") || fail "cmake -E tar xf $zip failed"
  for f in $files; do
    cmp -s "$work/zip/$f" "$work/floppy/$f" || fail "$f in the zip is not the floppy's"
  done
  # -- make-dist itself: --help, and bad input refused with nothing left
  make_dist=$src/dist/make-dist
  for flag in --help -h; do
    run_in_own_tmp "help$flag" "$make_dist" "$flag"
    [ "$status" = 0 ] && [ -z "$err" ] && head -n1 <<<"$out" | grep -q "^usage: make-dist " ||
      fail "make-dist $flag: status $status, stdout: $out, stderr: $err"
  done
  cp "$dos/MZPEEK.EXE" "$work/mzpeek.exe"
  printf 'Price: 5 \xe2\x82\xac\n' > "$work/euro.txt"
  while IFS='|' read -r name code reason args; do
    read -ra argv <<<"$args"
    run_in_own_tmp "$name" "$make_dist" "${argv[@]}"
    [ "$status" = "$code" ] && grep -qF "make-dist: $reason" <<<"$err" ||
      fail "make-dist $args: status $status, not $code with \"$reason\": $err"
    [ ! -e "$work/out-$name" ] || [ -z "$(ls -A "$work/out-$name")" ] || fail "make-dist $args left: $(ls -A "$work/out-$name")"
    [ -z "$left" ] || fail "make-dist $args left in TMPDIR: $left"
  done <<EOF
unknown|2|unknown option --nope|--nope
missing|2|no such file: $work/NOPE.COM|$work/out-missing $src/dist/READ.ME.in $label $work/NOPE.COM
lower|2|not a DOS 8.3 name in capitals: $work/mzpeek.exe|$work/out-lower $src/dist/READ.ME.in $label $work/mzpeek.exe
label|2|not a volume label|$work/out-label $src/dist/READ.ME.in doskit $dos/MZPEEK.EXE
euro|1|$work/euro.txt holds a character that code page 866 does not have|$work/out-euro $work/euro.txt $label $dos/MZPEEK.EXE
EOF

  [ "$failed" = 0 ] && echo "the floppy (label $label, 8.3 names) and the zip hold the seven programs and READ.ME ($russian of brkbell's lines in code page 866) as built"
  ;;

dosbox)
  # IMGMOUNT the floppy image as A:, copy every file off it, and run two
  # programs from it (MZPEEK on a copy of itself in PROJ\ of C:).
  mzpeek_on_itself "$work/mzpeek-bench.txt"
  printf x > "$work/KEY.TXT"
  "$runner" --out "$work/c" --file "$img=DOSKIT.IMG" --file "$dos/MZPEEK.EXE=PROJ/MZPEEK.EXE" --file "$work/KEY.TXT" \
    'IMGMOUNT A DOSKIT.IMG -t floppy > MOUNT.TXT' 'MD FROMA' 'COPY A:\*.* FROMA > COPY.TXT' \
    'A:\MZPEEK.EXE < KEY.TXT > MZPEEK.TXT' 'A:\REGSNAP.COM > REGSNAP.TXT' > "$work/run.txt" 2>&1 ||
    fail "dosbox-run ended with status $?: $(cat "$work/run.txt")"
  grep -q "Drive A is mounted" "$work/c/MOUNT.TXT" 2>/dev/null || fail "dosbox did not mount the floppy: $(cat "$work/c/MOUNT.TXT" 2>&1)"
  copied=$(ls "$work/c/FROMA" 2>/dev/null | sorted)
  [ "$copied" = "$files" ] || fail "dosbox copied \"$copied\" off the floppy, not \"$files\""
  for f in $files; do
    cmp -s "$work/c/FROMA/$f" "$dist/doskit/$f" || fail "$f as dosbox read it off the floppy is not the release's"
  done
  cmp -s "$work/c/MZPEEK.TXT" "$work/mzpeek-bench.txt" ||
    fail "A:\\MZPEEK.EXE in dosbox wrote:
$(cat "$work/c/MZPEEK.TXT" 2>&1)
not what it writes on the bench:
$(cat "$work/mzpeek-bench.txt")"
  check_regsnap "A:\\REGSNAP.COM in dosbox" "$work/c/REGSNAP.TXT" '[0-3][0-9]\.[01][0-9]\.[0-9]{4}'
  [ "$failed" = 0 ] && echo "dosbox mounted the floppy, read its eight files unchanged and ran MZPEEK and REGSNAP from it"
  ;;

freedos)
  # The runner's option first (no machine needed): a missing image.
  run_in_own_tmp missing env FREEDOS_IMAGE=/dev/null "$runner" --floppy-b "$work/NOPE.IMG" VER
  [ "$status" = 2 ] && grep -qF "no such file: $work/NOPE.IMG" <<<"$err" ||
    fail "freedos-run --floppy-b of a missing file: status $status, $err"
  if [ -z "${FREEDOS_IMAGE:-}" ] || [ ! -f "$FREEDOS_IMAGE" ]; then
    [ "$failed" = 0 ] || exit 1
    echo "skipped: no FreeDOS boot floppy: set FREEDOS_IMAGE=path to a FreeDOS boot floppy (.ci/run uses ../shared/freedos/freedos-2042.img when it is there)"
    exit 77
  fi
  # Not a DOS floppy: refused before the machine starts.
  head -c 4096 /dev/zero > "$work/ZERO.IMG"
  run_in_own_tmp zero "$runner" --floppy-b "$work/ZERO.IMG" VER
  [ "$status" = 2 ] && grep -qF "$work/ZERO.IMG is not a DOS floppy" <<<"$err" ||
    fail "freedos-run --floppy-b of a file of zeros: status $status, $err"
  [ -z "$left" ] || fail "freedos-run --floppy-b of a file of zeros left in TMPDIR: $left"

  # The release's floppy as B: (a copy: the image stays as it is).  At its
  # root REGSNAP, DIR (the label) and MZPEEK without PROJ\MZPEEK.EXE; then
  # MZPEEK on itself from a folder added to the copy.
  mzpeek_on_itself "$work/mzpeek-bench.txt"
  printf x > "$work/KEY.TXT"
  sum=$(md5sum < "$img")
  run_in_own_tmp machine "$runner" --floppy-b "$img" --date 2000-01-01 --console "$work/console.txt" \
    --codes "$work/codes.txt" --out "$work/b" --file "$dos/MZPEEK.EXE=SUB/PROJ/MZPEEK.EXE" --file "$work/KEY.TXT" \
    REGSNAP.COM 'DIR /W' MZPEEK.EXE 'CD SUB' '..\MZPEEK.EXE < ..\KEY.TXT > ..\OUT.TXT' 'CD ..'
  [ "$status" = 0 ] || fail "freedos-run --floppy-b $img: status $status: $err"
  [ -z "$left" ] || fail "freedos-run left in TMPDIR: $left"
  [ "$(md5sum < "$img")" = "$sum" ] || fail "the run wrote to $img"
  codes=$(cut -f1 "$work/codes.txt" 2>/dev/null | tr '\n' ' ')
  [ "$codes" = "0 0 1 1 0 0 " ] || fail "the exit codes were \"$codes\", not REGSNAP 0, DIR 0, MZPEEK 1 (no PROJ\\MZPEEK.EXE) and then 0: $(cat "$work/codes.txt" 2>&1)"
  # The console: each command's text in turn.  REGSNAP's six lines, DIR's,
  # then MZPEEK's one line.
  sed -n '1,6p' "$work/console.txt" > "$work/regsnap.txt"
  check_regsnap "B:\\REGSNAP.COM in FreeDOS" "$work/regsnap.txt" '01\.01\.2000'
  grep -q "^ *Volume in drive B is $label"$'\r'"\$" "$work/console.txt" || fail "FreeDOS's DIR does not show the label $label: $(cat "$work/console.txt")"
  for p in $programs; do
    grep -q "${p%.*} *\.${p#*.}\|${p%.*}\.${p#*.}" "$work/console.txt" || fail "FreeDOS's DIR of B: does not list $p: $(cat "$work/console.txt")"
  done
  grep -q $'^File proj\\\\mzpeek\\.exe not found\r$' "$work/console.txt" ||
    fail "B:\\MZPEEK.EXE at the floppy's root did not say that PROJ\\MZPEEK.EXE is not there: $(cat "$work/console.txt")"
  cmp -s "$work/b/OUT.TXT" "$work/mzpeek-bench.txt" ||
    fail "B:\\MZPEEK.EXE in FreeDOS wrote:
$(cat "$work/b/OUT.TXT" 2>&1)
not what it writes on the bench:
$(cat "$work/mzpeek-bench.txt")"
  for f in $files; do
    cmp -s "$work/b/$f" "$dist/doskit/$f" || fail "$f on B: after the run is not the release's"
  done
  [ "$failed" = 0 ] && echo "FreeDOS ran REGSNAP and MZPEEK from the floppy as B: (label $label); the image itself unchanged"
  ;;

*) echo "dist_test.sh: no part \"$part\" (files, dosbox or freedos)" >&2; exit 2 ;;
esac
exit "$failed"
