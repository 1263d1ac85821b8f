#!/usr/bin/env bash
# The layer check against tiny trees of three layers: low, high above it and
# side beside high. Each case writes one include (or one link dependency)
# and expects the build to pass or to stop with "Layering broken".
# Arguments: source root, cmake, the generator.
set -euo pipefail
root=$1 cmake=$2 generator=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/ludorin-layer-check-XXXXXX")
trap 'rm -rf "$work"' EXIT

# name | file | its include line | extra deps of low | expected
cases=(
  "downward|high/high.cpp|#include \"low/low.h\"||pass"
  "beside|high/high.cpp|#include \"high.h\"||pass"
  "outside library|low/low.cpp|#include <vector>||pass"
  "upward quoted|low/low.cpp|#include \"high/high.h\"||fail"
  "upward angled|low/low.cpp|#include <high/high.h>||fail"
  "upward relative|low/low.cpp|#include \"../high/high.h\"||fail"
  "upward from a subfolder|low/detail/part.h|#include \"high/high.h\"||fail"
  "upward from a system folder|low/posix/part.cpp|  #  include \"high/high.h\"||fail"
  "sideways|side/side.cpp|#include \"high/high.h\"||fail"
  "cycle of links|||ludorin_high|fail"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file include low_deps expected <<<"$entry"
  tree="$work/${name// /-}"
  mkdir -p "$tree/low" "$tree/high" "$tree/side"
  for layer in low high side; do
    echo "int ${layer}_value();" >"$tree/$layer/$layer.h"
    echo "int ${layer}_value() { return 1; }" >"$tree/$layer/$layer.cpp"
  done
  cat >"$tree/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(tiny LANGUAGES CXX)
include($root/cmake/Layers.cmake)
ludorin_add_layer(low DEPENDS $low_deps)
ludorin_add_layer(high DEPENDS ludorin_low)
ludorin_add_layer(side DEPENDS ludorin_low)
ludorin_add_layer_check()
CMAKE
  if [[ -n $include ]]; then
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$include" >>"$tree/$file"
  fi
  log="$tree.log"
  if "$cmake" -S "$tree" -B "$tree/build" -G "$generator" >"$log" 2>&1 &&
     "$cmake" --build "$tree/build" --target ludorin_check_layers >>"$log" 2>&1; then
    outcome=pass
  elif grep -q "Layering broken" "$log"; then
    outcome=fail
  else
    outcome="error"
  fi
  if [[ $outcome != "$expected" ]]; then
    echo "FAIL $name: expected $expected, got $outcome"
    cat "$log"
    failures=$((failures + 1))
  else
    echo "ok   $name ($outcome)"
  fi
done
exit $((failures > 0))
