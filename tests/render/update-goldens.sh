#!/usr/bin/env bash
# Rewrites the renderer's golden pictures from the current build; look at them before committing.
# Usage: tests/render/update-goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target render_tests
TRUCKLOAD_UPDATE_GOLDEN=1 "$build/tests/render_tests" --gtest_filter='*Golden*'
git -C "$root" status --short tests/render/golden
