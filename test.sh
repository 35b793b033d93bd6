#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest: once in
# build/, the core tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, and the fuzz targets for a bounded
# time under the same sanitizers in build-fuzz/ (clang's libFuzzer).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"

zufra_ensure_packages "${ZUFRA_BUILD_PACKAGES[@]}" "${ZUFRA_TEST_PACKAGES[@]}"
jobs=$(nproc)

cmake -S "$here" -B "$here/build" -G Ninja -Wno-dev >/dev/null
cmake --build "$here/build" -j "$jobs"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs"

cmake -S "$here" -B "$here/build-asan" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Debug \
    -DZUFRA_SANITIZE=ON -DZUFRA_BUILD_UI=OFF -DZUFRA_BENCH=OFF >/dev/null
cmake --build "$here/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs"

# Only the fuzz targets are built there; the core's own tests ran above.
CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUFRA_FUZZ=ON -DZUFRA_BUILD_UI=OFF -DZUFRA_BENCH=OFF >/dev/null
cmake --build "$here/build-fuzz" -j "$jobs" --target fuzz_strtoint fuzz_textlist fuzz_knowledge
ctest --test-dir "$here/build-fuzz" --output-on-failure -j "$jobs" -L fuzz
