#!/usr/bin/env bash
# Installs what the build needs, builds, and converts the shipped example to
# plain text: examples/report.pdf -> out/report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
mkdir -p out
build/bin/orvane -f text -o out/report.txt examples/report.pdf
echo "The text of examples/report.pdf is in $(pwd)/out/report.txt"
