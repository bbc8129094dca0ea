#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Quiet and idempotent: packages already present are not touched.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  libpng-dev zlib1g-dev libjpeg62-turbo-dev
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev
  libharfbuzz-dev libfreetype-dev
  libgtest-dev
  clang libclang-rt-14-dev
)
if [ "${ORVANE_BENCH:-0}" = 1 ]; then
  packages+=(poppler-utils mupdf-tools imagemagick)
fi
# The end-to-end test that lays the HTML pages out in headless Chromium, with
# fonts metric-compatible with the PDF standard and office families, so a span
# is as wide in the browser as its words are in the PDF.
if [ "${ORVANE_BROWSER_TESTS:-0}" = 1 ]; then
  packages+=(chromium fonts-liberation2 fonts-urw-base35 fonts-dejavu-core)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
