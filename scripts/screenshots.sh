#!/usr/bin/env bash
# Pictures of 缘网簿 at 1024×768 and 1920×1080: starts the program's windows under Xvfb with a sample database and
# saves PNGs of the main window, every page, the start chooser and the small windows.
#   scripts/screenshots.sh [output folder]        (default: build/screenshots)
#   YW_HELP_PICTURES=1 scripts/screenshots.sh     also renews the pictures of the built-in help page
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${YW_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target yw_screenshots --parallel 2

for size in 1024x768 1920x1080; do
    mkdir -p "$out/$size"
    xvfb-run -a -s "-screen 0 ${size}x24" "$build/tests/app/yw_screenshots" "$out/$size"
done

if [ "${YW_HELP_PICTURES:-0}" = 1 ]; then
    pictures="$root/src/resources/help/pictures"
    mkdir -p "$pictures"
    for name in main settings chooser events reminders export print customer products orders search tools-capitals mail mail-account personal-lunar personal-birthday help delete-question import-preview tree-filter duplicates; do
        cp "$out/1024x768/$name.png" "$pictures/$name.png"
    done
    python3 "$root/scripts/make_help.py" "$root/src/resources/help"
fi
echo "Pictures in $out"
