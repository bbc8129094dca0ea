#!/usr/bin/env bash
# Builds the libFuzzer targets of the image readers, of the image transforms, of
# the host's PDF handling and command line, and of the plug-in's page engine
# (clang, ASan + UBSan), seeds each from the conformance suites, the examples or
# page contents of its own, and runs them side by side for a bounded time; fails
# when a target finds a crash, a leak or a hang. Usage: scripts/fuzz.sh [SECONDS] [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=${2:-build-fuzz}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
# The suites lie beside the checkout (../shared/testdata), or beside the folder
# of worktrees; ORVANE_TESTDATA_DIR names another place.
testdata=${ORVANE_TESTDATA_DIR:-}
if [ -z "$testdata" ]; then
  for candidate in ../shared/testdata ../../shared/testdata; do
    [ -d "$candidate" ] && { testdata=$(cd "$candidate" && pwd); break; }
  done
fi
[ -n "$testdata" ] || echo "fuzz: no conformance suites found; starting from empty corpora" >&2

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANE_FUZZ=ON -DORVANE_SANITIZE=ON -DORVANE_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)" --target fuzz_bmp fuzz_png fuzz_jpeg fuzz_ico fuzz_transform \
  fuzz_host_pdf fuzz_command_line fuzz_engine_page

declare -A seeds=(
  [bmp]="bmpsuite/*/*.bmp"
  [png]="pngsuite/*.png"
  [jpeg]="jpeg/*.jpg"
  [ico]="ico/*.ico"
  [transform]="bmpsuite/*/*.bmp pngsuite/*.png jpeg/*.jpg ico/*.ico"
)
mkdir -p "$dir/corpus/host_pdf"
cp -n examples/*.pdf fuzz/regressions/host_pdf/* "$dir/corpus/host_pdf/" 2>/dev/null || true
# The engine target takes a page's content stream: text in the standard fonts
# and colours, rules, rectangles and curves.
mkdir -p "$dir/corpus/engine_page"
cp -n fuzz/seeds/engine_page/* "$dir/corpus/engine_page/" 2>/dev/null || true
pids=()
formats=(bmp png jpeg ico transform host_pdf command_line engine_page)
for format in "${formats[@]}"; do
  corpus="$dir/corpus/$format"
  mkdir -p "$corpus" "$dir/artifacts"
  if [ -n "$testdata" ]; then
    read -ra patterns <<<"${seeds[$format]:-none}"
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2086
      for f in "$testdata"/$pattern; do [ -f "$f" ] && cp -n "$f" "$corpus/"; done
    done
  fi
  # Each target runs in a scratch folder of its own: the engine writes its
  # temporary files into the current directory.
  mkdir -p "$dir/work/$format"
  (cd "$dir/work/$format" &&
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      exec "$dir/bin/fuzz_$format" "$corpus" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
        -artifact_prefix="$dir/artifacts/$format-" -print_final_stats=1) \
      >"$dir/fuzz_$format.log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz_${formats[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz_${formats[$i]}.log" || true)"
  else
    echo "fuzz_${formats[$i]} FAILED; see $dir/fuzz_${formats[$i]}.log and $dir/artifacts/" >&2
    tail -40 "$dir/fuzz_${formats[$i]}.log" >&2
    status=1
  fi
done
exit $status
