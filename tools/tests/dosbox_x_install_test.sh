#!/usr/bin/env bash
# tools/dosbox-x/install in a terminal: its own two lines and nothing of
# npm's.  npm draws a progress bar when its output is a terminal unless told
# not to (--no-progress, or progress=false in its configuration); the bar's
# control characters come out as garbage in a log.  A stand-in npm on the
# PATH does the same, and installs a stand-in package, so that no network
# is needed.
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

DOSBOX_X_MODULES="$work/modules" PATH="$work/bin:$PATH" \
  script -qec "$src/tools/dosbox-x/install" "$work/terminal" >/dev/null 2>&1
status=$?
[ "$status" = 0 ] || fail "install: exit status $status: $(cat -v "$work/terminal")"
[ -f "$work/modules/.complete" ] || fail "install did not finish the folder: $(ls -A "$work/modules" 2>&1)"
# What the terminal showed between script's own first and last lines.
shown=$(sed -e '1d' -e '$d' "$work/terminal" | tr -d '\r')
expected="Setting up the DOSBox-X runner: npm ci (npm package emulators 8.4.2, about 20 MB) into $work/modules
DOSBox-X runner ready."
[ "$(sed '/^$/d' <<<"$shown")" = "$expected" ] || fail "the terminal showed:
$(cat -v <<<"$shown")"

[ "$failed" = 0 ] && echo "tools/dosbox-x/install: quiet in a terminal"
exit "$failed"
