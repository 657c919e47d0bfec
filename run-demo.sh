#!/usr/bin/env bash
# Builds the DOS programs and runs a short demo in dosbox, headless, printing
# what the programs wrote.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf 'u' > "$out/KEY_U.TXT"
tools/dosbox/dosbox-run --out "$out" --drive build/dos \
  'TICKHORN.COM > DEMO.TXT' \
  'TICKHORN.COM < KEY_U.TXT >> DEMO.TXT'
echo "C:\\> TICKHORN.COM"
echo "C:\\> TICKHORN.COM      (answered with the key u)"
echo "--- transcript ---"
tr -d '\r' < "$out/DEMO.TXT"
