#!/usr/bin/env bash
# Installs what the build needs, builds, and runs every test twice: in the
# ordinary build and in the AddressSanitizer + UndefinedBehaviorSanitizer build.
# Usage: scripts/test.sh [--plain | --sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

mode=${1:-all}
jobs=$(nproc)
if [ "$mode" = all ] || [ "$mode" = --plain ]; then
  scripts/build.sh build
  ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"
fi
if [ "$mode" = all ] || [ "$mode" = --sanitize ]; then
  scripts/build.sh build-asan -DORVANE_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs"
fi
