#!/usr/bin/env bash
# Builds everything (the DOS programs, the bench, the tools) and runs every
# test.  Extra arguments go to ctest, for example -L dosbox-x.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
tools/build build
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
