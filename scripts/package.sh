#!/usr/bin/env bash
# Builds the Debian package yuanwangbu_<version>_<arch>.deb in the project folder: the program alone (no tests, no
# benchmarks) in build-package/, installed under /usr by CPack, its dependencies found by dpkg-shlibdeps.
#   sudo apt install ./yuanwangbu_2.5_amd64.deb      sudo apt remove yuanwangbu
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${YW_PACKAGE_BUILD_DIR:-$root/build-package}"
bash "$root/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DYW_BUILD_TESTS=OFF -DYW_BUILD_BENCH=OFF
fi
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB)
cp "$build"/yuanwangbu_*.deb "$root/"
ls -l "$root"/yuanwangbu_*.deb
