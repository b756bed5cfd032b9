#!/usr/bin/env bash
# The soak run, outside CI: a bot plays LEVELS levels of the shipped content (random slides onto
# stacks and into nothing, undos and resets, then the level's solution, the three doors and the
# next level), checks the board after every move at rest, and prints the time, the moves and the
# resident memory at intervals. Exits non-zero on the first broken check, or when resident memory
# grows by more than the limit after the first tenth of the levels.
#   scripts/soak.sh                    10,000 levels
#   scripts/soak.sh 500 --seed 7       truckload-soak's own flags after LEVELS (--help lists them)
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-10000}
[ $# -gt 0 ] && shift
build=build-soak
jobs=${SOAK_BUILD_JOBS:-8}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUCKLOAD_BUILD_TESTS=OFF \
    -DTRUCKLOAD_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target truckload-soak >/dev/null
exec "$build/src/app/truckload-soak" "$levels" "$@"
