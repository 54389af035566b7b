#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests and benchmarks) and starts 缘网簿. Arguments go to
# the program, e.g. a database file. Without a display it runs under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" yuanwangbu
exe="${YW_BUILD_DIR:-$root/build}/src/yuanwangbu"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"
fi
exec "$exe" "$@"
