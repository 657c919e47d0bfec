#!/usr/bin/env bash
# Builds the DOS programs and runs a short demo, headless, in three steps:
# tickhorn in DOSBox-X with its speaker recorded and measured, mzpeek in
# dosbox on a program with relocations, and tickhorn's speaker timeline on
# the PC bench.
#
#   ./run-demo.sh [DIR]    DIR: where the recording and the picture go
#                          (default: build/demo)
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
  -h|--help)
    echo "usage: ./run-demo.sh [DIR]"
    echo
    echo "Builds the DOS programs and runs a short demo, headless: tickhorn in DOSBox-X"
    echo "with its speaker recorded and measured, mzpeek in dosbox, and tickhorn's"
    echo "speaker timeline on the PC bench.  DIR is where the recording and the picture"
    echo "go (default: build/demo)."
    exit 0 ;;
  -*) echo "run-demo.sh: unknown option $1 (./run-demo.sh --help)" >&2; exit 2 ;;
esac
out_dir=${1:-build/demo}
tools/install-deps
tools/build build
mkdir -p "$out_dir"
work=$(mktemp -d "${TMPDIR:-/tmp}/run-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
say() { echo; fold -s -w 78 <<<"$*"; echo; }

echo
echo "=== 1. tickhorn in DOSBox-X ==="
say "tickhorn stays resident and beeps in the background: 2000 Hz for 36 timer \
ticks (about 2 seconds), then 72 ticks (about 4 seconds) of silence, over and \
over. Here it is installed, beeps for 7 seconds, and is started a second time; \
the demo answers its question with the key u, which unloads it. The speaker \
is recorded into a file, not played aloud. What the two starts print:"
tools/dosbox-x/dosbox-x-run --file build/dos/TICKHORN.COM --file build/dos-tests/WAITSEC.COM \
  --wav "$out_dir/tickhorn.wav" --keys-after "[U]nload or terminate?" 500:u \
  TICKHORN.COM "WAITSEC.COM 7" TICKHORN.COM "WAITSEC.COM 1" | tr -d '\r'
say "The first line: tickhorn took the multiplex id 0 (its number on INT 2Dh). \
\"vector addr\" are its two new handlers, INT 2Dh and INT 08h (the timer), as \
segment:offset in its resident copy; \"old vector addr\" is where those two \
vectors pointed before, where tickhorn passes every call on. The second start \
asks INT 2Dh who is there and finds id 0 answering with VYRD, tickhorn's own \
signature, so it offers to unload that copy."
say "What tonecap measured in the recording: each tone's start and length in \
milliseconds and its pitch. Two tones of about 1977 ms (36 ticks), 5932 ms \
(108 ticks) apart; the second one is cut short by the unload, and nothing \
follows. Listen to it: $out_dir/tickhorn.wav"
build/tools/tonecap "$out_dir/tickhorn.wav"

echo
echo "=== 2. mzpeek in dosbox ==="
# TWOSEG.EXE: a program of three segments (code at paragraph 0, the exit at
# paragraph 2, its text at paragraph 3), made here byte by byte.  DOS patches
# two words when it loads it: the segment of the text (mov ax, 0003h at 0001h)
# and the segment of the far jump to the exit (jmp 0002h:0000h, its segment
# word at 000Fh).
{
  # MZ header: 128 bytes in 1 page, 2 relocations, 3 paragraphs of header,
  # 10h paragraphs more at least, SS:SP = 0005:0100, CS:IP = 0000:0000, the
  # table at 1Ch: 0000:0001 and 0000:000F.
  printf 'MZ\x80\x00\x01\x00\x02\x00\x03\x00\x10\x00\xff\xff\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00\x1c\x00\x00\x00'
  printf '\x01\x00\x00\x00\x0f\x00\x00\x00'
  printf '\x00%.0s' {1..12}
  # 0000: mov ax, 3; mov ds, ax; mov dx, 0; mov ah, 9; int 21h; jmp 0002:0000
  printf '\xb8\x03\x00\x8e\xd8\xba\x00\x00\xb4\x09\xcd\x21\xea\x00\x00\x02\x00'
  printf '\x00%.0s' {1..15}
  # 0020: mov ax, 4C00h; int 21h
  printf '\xb8\x00\x4c\xcd\x21'
  printf '\x00%.0s' {1..11}
  # 0030: the text, for DOS function 09h
  printf 'A program in two segments\r\n$'
  printf '\x00%.0s' {1..4}
} > "$work/TWOSEG.EXE"
mkdir -p "$work/drive/PROJ"
cp "$work/TWOSEG.EXE" "$work/drive/PROJ/MZPEEK.EXE"
printf ' ' > "$work/drive/KEY.TXT"
say "mzpeek prints the header of the file PROJ\\MZPEEK.EXE. Here that is \
TWOSEG.EXE, a small program in two code segments and a data segment, made by \
this demo; it runs (its line comes first). DOS has to patch two words of it \
when it loads it, to the segment it loads it at: the relocation table lists \
them (segment:offset in the program), each beside the word found there (a \
segment number counted from the start of the program)."
tools/dosbox/dosbox-run --out "$work/drive" --file "$work/TWOSEG.EXE" --file build/dos/MZPEEK.EXE \
  'TWOSEG.EXE > TWOSEG.TXT' 'MZPEEK.EXE < KEY.TXT > MZPEEK.TXT'
echo "C:\\> TWOSEG.EXE"
tr -d '\r' < "$work/drive/TWOSEG.TXT"
echo "C:\\> MZPEEK.EXE"
tr -d '\r' < "$work/drive/MZPEEK.TXT"
echo

echo
echo "=== 3. tickhorn on the PC bench ==="
say "The PC bench is an emulated PC of our own with its own BIOS and DOS: it \
runs the same programs exactly the same every time, faster than real time. \
Here tickhorn beeps from the first timer tick, a second copy waits for a key \
and gets u at tick 150, and the bench listens 50 ticks more. It prints what \
the programs wrote, how each one ended and every change of the speaker with \
its timer tick:"
build/bench/dosrun --file build/dos/TICKHORN.COM --key-at 150:u --idle 50 \
  --svg "$out_dir/tickhorn.svg" TICKHORN.COM TICKHORN.COM
say "The same timeline as a picture: $out_dir/tickhorn.svg (open it in a web \
browser)."
