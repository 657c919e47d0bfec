#!/usr/bin/env bash
# tools/dosbox-x/install in a terminal: its own two lines and nothing of
# npm's.  npm draws a progress bar when its output is a terminal unless told
# not to (--no-progress, or progress=false in its configuration); the bar's
# control characters come out as garbage in a log.  A stand-in npm on the
# PATH does the same, and installs a stand-in package, so that no network
# is needed.
#
# The terminal is a pseudo-terminal of the test's own, with nothing typed
# into it, whatever the caller's standard input and terminal are (a caller's
# terminal at its end of input once put a NUL before the first line, when
# the terminal came from `script`, which passes its own input on); where no
# pseudo-terminal can be had, the test is skipped (status 77) with one line.
#
#   dosbox_x_install_test.sh SOURCE_DIR
set -uo pipefail
src=$1
source "$(dirname "$0")/checks.sh" dosbox_x_install_test

mkdir -p "$work/bin"
cat > "$work/bin/npm" <<'NPM'
#!/usr/bin/env bash
progress=${npm_config_progress:-true}
for a in "$@"; do
  case "$a" in --no-progress|--progress=false) progress=false ;; esac
done
if [ "$progress" = true ] && [ -t 2 ]; then printf '\033[?25l[###.......] \\ reify:emulators\r\033[K\033[?25h' >&2; fi
[ "${1:-}" = ci ] || exit 1
mkdir -p node_modules/emulators/dist && : > node_modules/emulators/dist/wdosbox-x.wasm
NPM
chmod +x "$work/bin/npm"

# in_terminal FILE COMMAND ARG...: the command with a new pseudo-terminal as
# its standard input, output and error, in a session of its own; what it
# showed goes into FILE, and its status is the command's (77 with no
# pseudo-terminal).
cat > "$work/in_terminal.py" <<'PY'
import os, subprocess, sys
try:
    master, slave = os.openpty()
except OSError as e:
    print(f"SKIPPED: no pseudo-terminal can be had here ({e})")
    sys.exit(77)
child = subprocess.Popen(sys.argv[2:], stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
os.close(slave)
shown = b""
while True:
    try:
        piece = os.read(master, 4096)
    except OSError:  # EIO: the terminal's last user has closed it
        break
    if not piece:
        break
    shown += piece
with open(sys.argv[1], "wb") as f:
    f.write(shown)
sys.exit(child.wait())
PY
in_terminal() {
  command -v python3 >/dev/null || { echo "SKIPPED: no python3 to open a pseudo-terminal with"; exit 77; }
  python3 "$work/in_terminal.py" "$@" </dev/null
}

DOSBOX_X_MODULES="$work/modules" PATH="$work/bin:$PATH" in_terminal "$work/terminal" "$src/tools/dosbox-x/install"
status=$?
[ "$status" = 77 ] && [ ! -e "$work/terminal" ] && exit 77
[ "$status" = 0 ] || fail "install: exit status $status: $(cat -v "$work/terminal")"
[ -f "$work/modules/.complete" ] || fail "install did not finish the folder: $(ls -A "$work/modules" 2>&1)"
shown=$(tr -d '\r' < "$work/terminal")
expected="Setting up the DOSBox-X runner: npm ci (npm package emulators 8.4.2, about 20 MB) into $work/modules
DOSBox-X runner ready."
[ "$shown" = "$expected" ] || fail "the terminal showed:
$(cat -v <<<"$shown")"

[ "$failed" = 0 ] && echo "tools/dosbox-x/install: quiet in a terminal"
exit "$failed"
