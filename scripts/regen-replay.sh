#!/usr/bin/env bash
# Records the replay test's dumps again, after a change that is meant to change the game.
#   scripts/regen-replay.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
"$build/src/app/truckload-sim" --seed 11 tests/data/app/thirty-levels.txt > tests/data/app/thirty-levels.expected.jsonl
echo "wrote tests/data/app/thirty-levels.expected.jsonl ($(wc -l < tests/data/app/thirty-levels.expected.jsonl) dumps)"
