#!/usr/bin/env bash
# What a new user meets before the first test: tools/install-deps and
# tools/build.  Each check says what it found when it fails.
#
#   setup_test.sh SOURCE_DIR
set -uo pipefail
src=$1
source "$(dirname "$0")/checks.sh" setup_test

# -- install-deps: quiet when everything is there ------------------------------
# Its two halves, each with what the build has already (a test installs
# nothing): a Debian package the build used, and the DOSBox-X runner's npm
# package.
out=$("$src/tools/install-deps" make 2>&1); status=$?
[ "$status" = 0 ] || fail "install-deps make: exit status $status with make installed: $out"
[ -z "$out" ] || fail "install-deps make printed with make installed: $out"
out=$("$src/tools/dosbox-x/install" 2>&1); status=$?
[ "$status" = 0 ] || fail "tools/dosbox-x/install: exit status $status: $out"
[ -z "$out" ] || fail "tools/dosbox-x/install printed with the package installed: $out"

# -- install-deps: no root and no sudo -> the exact apt-get line to run as root --
# A PATH of the few commands the script uses, without sudo; a user that is
# not root (nobody, when the test runs as root).  Nobody may not enter the
# checkout nor $TMPDIR (root's home is mode 700, and so is a folder made by
# mktemp -d), so it gets a copy of the script in a folder of its own in /tmp,
# which every user can enter.
as_user=() user_dir=$work
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user_dir=$(mktemp -d /tmp/setup_test_nobody.XXXXXX)
  trap 'rm -rf "$work" "$user_dir"' EXIT
  chmod 755 "$user_dir"
fi
mkdir -p "$user_dir/bin" "$user_dir/tools"
cp "$src/tools/install-deps" "$user_dir/tools/install-deps"
chmod -R a+rX "$user_dir"
for tool in bash dirname dpkg-query grep id cat; do ln -s "$(command -v "$tool")" "$user_dir/bin/$tool"; done
out=$(cd "$user_dir" && "${as_user[@]}" env -i PATH="$user_dir/bin" "$user_dir/bin/bash" "$user_dir/tools/install-deps" \
      make no-such-package-for-this-test 2>&1); status=$?
[ "$status" = 1 ] || fail "install-deps without root or sudo: exit status $status, not 1: $out"
grep -qF "apt-get update && apt-get install -y --no-install-recommends no-such-package-for-this-test" <<<"$out" ||
  fail "install-deps without root or sudo does not print the apt-get line: $out"
grep -q "needs root" <<<"$out" || fail "install-deps without root or sudo does not say that root is needed: $out"
grep -q "install-deps: line\|command not found" <<<"$out" && fail "install-deps without root or sudo fails in the shell: $out"

# -- tools/build: the build's progress, and nothing when nothing changed --------
mkdir -p "$work/project/tools"
cp "$src/tools/build" "$work/project/tools/build"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(p CXX)\nadd_executable(a a.cpp)\nadd_executable(b a.cpp)\n' \
  > "$work/project/CMakeLists.txt"
echo 'int main() { return 0; }' > "$work/project/a.cpp"
first=$("$work/project/tools/build" "$work/b" 2>&1) || fail "tools/build failed: $first"
grep -q "Configuring" <<<"$first" || fail "tools/build says nothing about configuring the first time: $first"
grep -q "Building CXX object" <<<"$first" || fail "tools/build hides the build's progress: $first"
grep -q "Built target" <<<"$first" && fail "tools/build shows the Built target lines: $first"
again=$("$work/project/tools/build" "$work/b" 2>&1) || fail "tools/build failed the second time: $again"
[ -z "$again" ] || fail "tools/build printed with nothing changed: $again"

[ "$failed" = 0 ] && echo "install-deps and tools/build: all checks passed"
exit "$failed"
