#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ludorin
# need (nothing when all are present), then configures and builds.
#   scripts/setup.sh [build-dir]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}

packages=(
  cmake ninja-build ccache g++ pkg-config
  libimgui-dev libglfw3-dev libgl-dev libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core
  libcurl4-openssl-dev libssl-dev libsodium-dev rapidjson-dev libtomlplusplus-dev libfmt-dev
  libexpected-dev libcli11-dev libicu-dev libutfcpp-dev ca-certificates openssl
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth xdotool x11-utils imagemagick nginx-light tesseract-ocr tesseract-ocr-deu
  clang libclang-rt-14-dev llvm
  dpkg-dev file lintian appstream desktop-file-utils librsvg2-bin man-db curl rsync
)

"$root/scripts/install-packages.sh" "${packages[@]}"

# LUDORIN_UNITY=ON (CI) configures the folder for batched compiles; without
# it, the folder keeps what it was configured with.
unity=()
[[ -z ${LUDORIN_UNITY:-} ]] || unity=(-DLUDORIN_UNITY="$LUDORIN_UNITY")
cmake -S "$root" -B "$build" -G Ninja "${unity[@]}"
cmake --build "$build" -j "$(nproc)"
