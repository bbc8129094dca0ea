#!/usr/bin/env bash
# Builds everything with ThreadSanitizer and runs the host's tests and the
# end-to-end runs with page workers, so a data race between the host's thread
# and its page workers fails the run. Usage: scripts/tsan.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-tsan}
scripts/build.sh "$dir" -DORVANE_TSAN=ON
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd "$dir/tests" && ../bin/host_tests && ../bin/e2e_tests --gtest_filter='Jobs.*')
