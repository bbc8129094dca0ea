#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded number of
# inputs (not a time: the run is the same on every machine).
# Usage: scripts/fuzz.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
runs=${1:-3000}
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DORVANE_FUZZ=ON -DORVANE_TESTS=OFF

# Seeds for each target: folders of sample inputs, kept regression inputs first.
declare -A seeds=(
  [host_pdf]="fuzz/regressions/host_pdf examples"
)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in build-fuzz/bin/*_fuzz; do
  name=$(basename "$target" _fuzz)
  work=$(mktemp -d)
  dirs=()
  for d in ${seeds[$name]:-}; do [ -d "$d" ] && dirs+=("$d"); done
  echo "fuzz: $name, $runs inputs"
  "$target" -runs="$runs" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work" "${dirs[@]}" 2>"$work/log" || {
      tail -40 "$work/log" >&2
      echo "fuzz: $name failed; the input is in $work" >&2
      exit 1
    }
  rm -rf "$work"
done
