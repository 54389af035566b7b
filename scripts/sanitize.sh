#!/usr/bin/env bash
# Builds libraries, program and tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ (g++,
# RelWithDebInfo, no benchmarks) and runs the whole test suite under them (offscreen). Fails on any finding: an
# ASan or UBSan report ends the program with an error, a leak outside tests/sanitizers/lsan.supp fails at exit.
# Extra arguments go to ctest, e.g. "bash scripts/sanitize.sh -R test_store".
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${YW_ASAN_BUILD_DIR:-$root/build-asan}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYW_SANITIZE=ON "${launcher[@]}"
cmake --build "$build" --parallel "$(nproc)"
# The sanitizer options are set per test by CMake (YW_SANITIZER_ENV); these cover programs run outside ctest.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
ctest --output-on-failure --timeout 1200 "$@"
