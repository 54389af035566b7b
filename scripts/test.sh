#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen). Fails when a test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "${YW_BUILD_DIR:-$root/build}"
ctest --output-on-failure --timeout 900 "$@"
