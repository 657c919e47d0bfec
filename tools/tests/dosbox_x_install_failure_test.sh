#!/usr/bin/env bash
# tools/dosbox-x/install when npm fails (no network, a registry that does
# not answer): npm's own messages, then one line of the set-up's that says
# which step failed and that running the command again is safe; it ends
# with npm's status and leaves nothing behind, neither the folder nor the
# half-filled one it installs into first.  Once with a stand-in npm that
# fails as npm does, once with the machine's own npm against a registry on
# this machine that refuses every connection (a closed port of the loopback
# address) and an empty cache, so that no network is used.
#
#   dosbox_x_install_failure_test.sh SOURCE_DIR
set -uo pipefail
src=$1
source "$(dirname "$0")/checks.sh" dosbox_x_install_failure_test

mkdir -p "$work/bin"
cat > "$work/bin/npm" <<'NPM'
#!/usr/bin/env bash
mkdir -p node_modules/emulators
echo "npm error code ECONNREFUSED" >&2
exit 7
NPM
chmod +x "$work/bin/npm"

# check NAME EXPECTED_STATUS NPM_LINE: the run of install in $work/NAME.
check() {
  local name=$1 expected=$2 npm_line=$3
  [ "$status" = "$expected" ] || fail "$name: exit status $status, not $expected: $err"
  grep -qF -- "$npm_line" <<<"$err" || fail "$name: npm's own message is not shown: $err"
  local line
  line=$(grep -F "setting up the DOSBox-X runner failed" <<<"$err")
  [ "$(grep -c . <<<"$line")" = 1 ] || fail "$name: no one line that says the set-up failed: $err"
  grep -q "npm ci" <<<"$line" || fail "$name: the line does not say which step failed: $line"
  grep -q "again is safe" <<<"$line" || fail "$name: the line does not say that running it again is safe: $line"
  [ "$(tail -n1 <<<"$err")" = "$line" ] || fail "$name: the set-up's line is not the last one: $err"
  left=$(ls -A "$work/$name/cache")
  [ -z "$left" ] || fail "$name: left behind in the cache folder: $left"
}

mkdir -p "$work/stand_in/cache"
err=$(DOSBOX_X_MODULES="$work/stand_in/cache/modules" PATH="$work/bin:$PATH" "$src/tools/dosbox-x/install" 2>&1 >/dev/null)
status=$?
check stand_in 7 "npm error code ECONNREFUSED"

if command -v npm >/dev/null && command -v node >/dev/null; then
  mkdir -p "$work/real/cache" "$work/real/npm-cache"
  err=$(DOSBOX_X_MODULES="$work/real/cache/modules" npm_config_registry=http://127.0.0.1:9/ \
        npm_config_cache="$work/real/npm-cache" npm_config_fetch_retries=0 npm_config_offline=false \
        "$src/tools/dosbox-x/install" 2>&1 >/dev/null)
  status=$?
  check real 1 "ECONNREFUSED"
else
  echo "(no npm here: only the stand-in npm was tried)"
fi

[ "$failed" = 0 ] && echo "tools/dosbox-x/install: a failed npm ci is named, and nothing is left behind"
exit "$failed"
