#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen). Fails when a test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
# The npm inputs of the reference pages, so that the test that regenerates them byte for byte can run; without
# npm or the registry that test reports itself skipped.
if command -v npm >/dev/null; then
    bash "$root/scripts/reference-inputs.sh" >/dev/null 2>&1 || echo "参考资料的 npm 输入未能安装；重新生成的检查将跳过。"
fi
export QT_QPA_PLATFORM=offscreen
cd "${YW_BUILD_DIR:-$root/build}"
# Every test but the clang fuzzing build and its short runs (label "fuzz"), which .ci/run runs as a step of its
# own; with arguments, ctest takes them instead (e.g. "-L unit" for the quick loop, "-L fuzz").
if [ $# -eq 0 ]; then
    set -- -LE fuzz
fi
ctest --output-on-failure --timeout 900 "$@"
