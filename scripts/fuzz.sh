#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz/ and runs each
# for SECONDS seconds (60 by default), starting from the committed seeds and the inputs of earlier faults. New
# inputs found go to build-fuzz/corpus/<target>/, an input that crashes or breaks a property to
# build-fuzz/artifacts/. Prints one line per target with its executions; fails on any fault.
#   scripts/fuzz.sh [seconds] [target...]      targets: memo_lists child_list settings_file xls_reader
#                                               xlsx_reader xls_roundtrip backup_manifest
#                                               vcard_reader csv_reader
#   scripts/fuzz.sh --build-only               only (re)build the targets
#   scripts/fuzz.sh --no-build [seconds] [target...]
# FUZZ_RUNS=<n> stops each target after n executions instead (whichever comes first).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${YW_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="${YW_FUZZ_CXX:-clang++}"
all=(memo_lists child_list settings_file xls_reader xlsx_reader xls_roundtrip backup_manifest vcard_reader csv_reader)

mode=run
case "${1:-}" in
--build-only) mode=build; shift ;;
--no-build) mode=nobuild; shift ;;
esac

if [ "$mode" != nobuild ]; then
    launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" -DYW_FUZZ=ON \
        "${launcher[@]}" >/dev/null
    cmake --build "$build" --target fuzzers --parallel "$(nproc)"
fi
[ "$mode" = build ] && exit 0

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

# UBSan findings end the run like ASan's. Leaks are checked per input, except in the targets that go through libgsf:
# its allocations reach us through glib, which has no frame pointers, so their stacks are too short to tell libgsf's
# own known leak (tests/fuzz/lsan.supp) from ours. Those targets are checked for leaks afterwards, over everything
# the run kept, with full stacks.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0}"
export QT_QPA_PLATFORM=offscreen
failed=0
for t in "${targets[@]}"; do
    exe="$build/tests/fuzz/fuzz_$t"
    seeds="$root/tests/fuzz/corpus/$t"
    [ -x "$exe" ] || { echo "fuzz_$t: not built"; failed=1; continue; }
    mkdir -p "$build/corpus/$t" "$build/artifacts"
    dirs=("$build/corpus/$t" "$seeds")
    [ -d "$root/tests/fuzz/regressions/$t" ] && dirs+=("$root/tests/fuzz/regressions/$t")
    options=(-timeout=10 -rss_limit_mb=4096 -artifact_prefix="$build/artifacts/$t-")
    [ -f "$root/tests/fuzz/$t.dict" ] && options+=(-dict="$root/tests/fuzz/$t.dict")
    leaks=1
    case "$t" in xls_reader | xls_roundtrip) leaks=0 ;; esac
    runs=()
    [ -n "${FUZZ_RUNS:-}" ] && runs=(-runs="$FUZZ_RUNS")
    log="$build/artifacts/$t.log"
    start=$(date +%s)
    ok=1
    ASAN_OPTIONS="detect_leaks=$leaks" "$exe" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "${runs[@]}" "${dirs[@]}" >"$log" 2>&1 || ok=0
    if [ $ok -eq 1 ] && [ $leaks -eq 0 ]; then
        ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0" "$exe" "${options[@]}" -runs=0 "${dirs[@]}" \
            >>"$log" 2>&1 || ok=0
    fi
    if [ $ok -eq 1 ]; then
        executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | head -1 | grep -o '[0-9]*$' || echo '?')
        echo "fuzz_$t: $executed executions in $(($(date +%s) - start)) s, no fault"
    else
        echo "fuzz_$t: FAULT after $(($(date +%s) - start)) s; the input is in $build/artifacts/, the log in $log:"
        grep -E 'ERROR|property failed|SUMMARY|runtime error|Test unit written' "$log" | head -20 || tail -30 "$log"
        failed=1
    fi
done
exit $failed
