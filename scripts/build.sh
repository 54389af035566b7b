#!/usr/bin/env bash
# Configures (once) and builds in build/ (Release): everything (the program, its tests and benchmarks), or only the
# targets named, e.g. "bash scripts/build.sh yuanwangbu" for the program and the libraries it needs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${YW_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    # ccache, where it is installed, makes a build in a fresh checkout reuse what an earlier one compiled.
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
