#!/usr/bin/env bash
# Installs what the build needs, builds, and runs orvane on the shipped example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
build/bin/orvane --version
build/bin/orvane examples/report.pdf
