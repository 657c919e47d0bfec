#!/usr/bin/env bash
# Builds everything (the DOS programs, the bench, the tools) and runs every
# test.  Extra arguments go to ctest, for example -L dosbox-x.
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
  -h|--help)
    echo "usage: ./run-tests.sh [CTEST ARGUMENT...]"
    echo
    echo "Installs what is missing (tools/install-deps), builds everything into build/"
    echo "(tools/build) and runs every test with ctest.  Other arguments go to ctest,"
    echo "for example -L dosbox-x or -L freedos (the FreeDOS tests need FREEDOS_IMAGE,"
    echo "a FreeDOS boot floppy) or -R tickhorn."
    exit 0 ;;
esac
tools/install-deps
tools/build build
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
