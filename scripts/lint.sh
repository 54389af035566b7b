#!/usr/bin/env bash
# Checks the C++ sources: clang-format (every changed file must already be formatted) and clang-tidy with the
# checks in .clang-tidy. Without arguments it looks at the files changed against origin/main (or the last commit
# when there is no such branch); with --all at every file of src/; --format-only skips clang-tidy.
# clang-tidy reads build/compile_commands.json, so build once first (bash scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
all=0
tidy=1
for a in "$@"; do
    case "$a" in
        --all) all=1 ;;
        --format-only) tidy=0 ;;
        *) echo "用法：scripts/lint.sh [--all] [--format-only]" >&2; exit 2 ;;
    esac
done
if [ "$all" = 1 ]; then
    mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
else
    base=$(git rev-parse --verify -q origin/main || git rev-parse HEAD~1)
    mapfile -t files < <( { git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' \
        'tests/*.h' 'bench/*.cpp' 'bench/*.h'; git ls-files --others --exclude-standard 'src/*.cpp' 'src/*.h' \
        'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h'; } | sort -u)
fi
[ "${#files[@]}" -eq 0 ] && { echo "没有要检查的文件。"; exit 0; }

status=0
unformatted=()
for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
        unformatted+=("$f")
    fi
done
if [ "${#unformatted[@]}" -gt 0 ]; then
    echo "格式不符（clang-format -i 可修正）："
    printf '  %s\n' "${unformatted[@]}"
    status=1
fi

if [ "$tidy" = 1 ]; then
    build="${YW_BUILD_DIR:-$root/build}"
    if [ ! -f "$build/compile_commands.json" ]; then
        echo "先编译一次（bash scripts/build.sh），clang-tidy 需要 $build/compile_commands.json。" >&2
        exit 2
    fi
    sources=()
    for f in "${files[@]}"; do
        case "$f" in src/*.cpp) sources+=("$f") ;; esac
    done
    if [ "${#sources[@]}" -gt 0 ]; then
        # One process per core; a finding fails the run.
        if ! printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
            --warnings-as-errors='*' 2>/dev/null; then
            status=1
        fi
    fi
fi
exit $status
