#!/usr/bin/env bash
# Installs the cross compilers and Wine (nothing when present), builds the
# Windows libraries once into the build folder, then configures and builds
# ludorin.exe, ludorin-tool.exe and the Windows tests.
#   scripts/setup-windows.sh [build-dir [target...]]   (no target: all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-windows}
targets=("${@:2}")

"$root/scripts/install-packages.sh" \
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 autoconf automake libtool dpkg-dev zip \
  cmake ninja-build ccache pkg-config libgtest-dev libgmock-dev googletest \
  libfmt-dev libtomlplusplus-dev rapidjson-dev libexpected-dev libcli11-dev libutfcpp-dev \
  ca-certificates fonts-dejavu-core xvfb xauth xdotool imagemagick nginx-light nsis librsvg2-bin unzip binutils

"$root/scripts/windows-deps.sh" "$build/deps"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DLUDORIN_WINDOWS_DEPS="$build/deps" -DLUDORIN_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
  -DLUDORIN_UNITY=ON
cmake --build "$build" -j "$(nproc)" ${targets[@]/#/--target=}
