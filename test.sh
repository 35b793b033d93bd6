#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest: once in
# build/, once more in a Debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (the window's tests too, offscreen,
# where Q_ASSERT fires; all but the Wayland one), and the three fuzz targets for a
# bounded time under the same sanitizers in build-fuzz/ (clang's libFuzzer).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"

zufra_ensure_packages "${ZUFRA_BUILD_PACKAGES[@]}" "${ZUFRA_TEST_PACKAGES[@]}"
jobs=$(nproc)

# A test skips itself only when a tool it needs is missing, and everything is
# installed above: a skip here is a fault of the set-up, not a pass.
run_tests() {
    local log rc=0
    log=$(mktemp)
    ctest --preset "$1" -j "$jobs" | tee "$log" || rc=$?
    if [ "$rc" -eq 0 ] && grep -q '\*\*\*Skipped' "$log"; then
        echo "test.sh: tests were skipped in the $1 build" >&2
        rc=1
    fi
    rm -f "$log"
    return "$rc"
}

# The three builds are the presets of CMakePresets.json.
cd "$here"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
run_tests default

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
run_tests asan

# Only the fuzz targets are built there; the core's own tests ran above.
# Warnings are errors in build-asan/ and build-fuzz/; build/ is run.sh's too,
# with its settings, so that neither command rebuilds what the other built.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
run_tests fuzz
