#!/usr/bin/env bash
# Rewrites the game's golden pictures from the current build; look at them before committing.
# Usage: tests/play/update-goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target play_tests
TRUCKLOAD_UPDATE_GOLDEN=1 "$build/tests/play_tests" --gtest_filter='*Golden*'
git -C "$root" status --short tests/play/golden
