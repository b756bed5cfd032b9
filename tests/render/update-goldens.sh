#!/usr/bin/env bash
# Rewrites the renderer's golden pictures from the current build; look at them before committing.
# Usage: tests/render/update-goldens.sh [BUILD_DIR] [SUITE]   (default: build, render; the game's
# pictures are the suite "play")
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
suite="${2:-render}"
cmake --build "$build" --target "${suite}_tests"
TRUCKLOAD_UPDATE_GOLDEN=1 "$build/tests/${suite}_tests" --gtest_filter='*Golden*'
git -C "$root" status --short "tests/$suite/golden"
