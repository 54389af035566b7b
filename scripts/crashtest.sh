#!/usr/bin/env bash
# Long crash-test runs: for every kind of write, ROUNDS rounds (1000 by default) of a child process killed with
# SIGKILL at a random moment in its writes, each followed by a check of the file it left. Prints one line per kind
# and fails when any file was lost or damaged. Damaged files are kept as /tmp/crash-<kind>-<round>.edb.
#   scripts/crashtest.sh [rounds] [kind...]        CRASH_SEED=<n> changes the kill moments
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${YW_BUILD_DIR:-$root/build}"
rounds="${1:-1000}"
shift || true
kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then
    kinds=(general addchild rename cutpaste delete event order excel password)
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/work}"
cmake --build "$build" --target crash_driver --parallel 2 >/dev/null
export QT_QPA_PLATFORM=offscreen
seed="${CRASH_SEED:-$(date +%s)}"
echo "crash test: $rounds rounds per kind, seed $seed"
failed=0
# One line per kind: rounds run, rounds whose driver could not start, rounds killed after the driver was ready,
# writes completed before the kills, damaged files (each also told on a line of its own), the mean time of one write
# and the kind's run time.
for kind in "${kinds[@]}"; do
    "$build/tests/crash/crash_driver" rounds "$kind" "$rounds" "$seed" 2>/dev/null || failed=1
done
if [ $failed -eq 0 ]; then echo "no file lost or damaged"; else echo "FAILED: damaged files or rounds that could not start, see the lines above"; fi
exit $failed
