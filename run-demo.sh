#!/usr/bin/env bash
# Builds the DOS programs and runs a short demo, headless: tickhorn and
# mzpeek in dosbox, then tickhorn's speaker timeline on the PC bench.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/PROJ"
cp build/dos/MZPEEK.EXE "$out/PROJ/MZPEEK.EXE"
printf 'u' > "$out/KEY_U.TXT"
printf ' ' > "$out/KEY.TXT"

echo "=== In dosbox ==="
tools/dosbox/dosbox-run --out "$out" --file build/dos/TICKHORN.COM --file build/dos/MZPEEK.EXE \
  'TICKHORN.COM > TICK1.TXT' \
  'TICKHORN.COM < KEY_U.TXT > TICK2.TXT' \
  'MZPEEK.EXE < KEY.TXT > MZPEEK.TXT'
show() { echo "C:\\> $1"; tr -d '\r' < "$out/$2"; echo; }
show "TICKHORN.COM" TICK1.TXT
show "TICKHORN.COM            (answered with the key u)" TICK2.TXT
show "MZPEEK.EXE              (reads PROJ\\MZPEEK.EXE: itself)" MZPEEK.TXT

echo "=== On the PC bench: tickhorn for 250 timer ticks ==="
mkdir -p build/demo
build/bench/dosrun --file build/dos/TICKHORN.COM --idle 250 --svg build/demo/tickhorn.svg TICKHORN.COM
echo "(the speaker timeline as a picture: build/demo/tickhorn.svg)"
