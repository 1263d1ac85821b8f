#!/usr/bin/env bash
# Builds Ludorin with clang under sanitizers, each in a build folder of its
# own, and runs the unit tests there (the smoke tests run in build/ only):
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer, every unit test;
#         the fuzz targets are built in the same folder
#   tsan  ThreadSanitizer, every unit test
#   fuzz  every fuzz target for LUDORIN_FUZZ_SECONDS (default 10) each, a
#         short run that catches shallow faults; search deeper by hand
#   scripts/sanitizers.sh [asan|tsan|fuzz]...    (no argument: all three)
# Packages come from scripts/setup.sh.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# clang-14's ThreadSanitizer cannot cope with the address layout of kernels
# that randomise more than 28 bits of mmap addresses ("unexpected memory
# mapping"); without randomisation it runs everywhere. The personality is
# inherited, so this also covers test discovery during the build. Some
# container sandboxes refuse the personality; there it is left out.
no_aslr=(setarch "$(uname -m)" -R)
"${no_aslr[@]}" true 2>/dev/null || no_aslr=()

source "$root/tests/sanitizers/options.sh"

# configure FOLDER SANITIZER-FLAGS EXTRA-CMAKE-ARGS...
configure() {
  local dir=$1 flags=$2
  shift 2
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DLUDORIN_BENCH=OFF -DLUDORIN_PACKAGING=OFF -DLUDORIN_UNITY=ON "$@"
}

# Left to build/: the smoke tests, and the tests that measure the resident
# memory of their own process, which under a sanitizer would measure its
# shadow memory and quarantine.
not_instrumented='^smoke\.|^CatalogSize\.'

unit_tests() {
  (cd "$1" && "${@:2}" ctest --output-on-failure -j "$jobs" -E "$not_instrumented")
}

stage_asan() {
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  configure "$root/build-asan" "-fsanitize=address,undefined" -DLUDORIN_FUZZ=ON
  cmake --build "$root/build-asan" -j "$jobs" --target ludorin_tests fuzz
  unit_tests "$root/build-asan"
}

stage_tsan() {
  echo "== ThreadSanitizer"
  configure "$root/build-tsan" "-fsanitize=thread"
  "${no_aslr[@]}" cmake --build "$root/build-tsan" -j "$jobs" --target ludorin_tests
  unit_tests "$root/build-tsan" "${no_aslr[@]}"
}

stage_fuzz() {
  local seconds=${LUDORIN_FUZZ_SECONDS:-10}
  echo "== Fuzzing, ${seconds} s per target"
  cmake --build "$root/build-asan" -j "$jobs" --target fuzz
  "$root/fuzz/run.sh" "$root/build-asan/fuzz" "$seconds"
}

stages=("$@")
((${#stages[@]})) || stages=(asan tsan fuzz)
for stage in "${stages[@]}"; do
  case $stage in
    asan | tsan | fuzz) "stage_$stage" ;;
    *) echo "unknown stage: $stage (asan, tsan or fuzz)" >&2; exit 2 ;;
  esac
done
