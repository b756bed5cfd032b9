#!/usr/bin/env bash
# Rewrites the game's golden pictures from the current build; look at them before committing.
# Usage: tests/play/update-goldens.sh [BUILD_DIR]   (default: build)
exec "$(dirname "$0")/../render/update-goldens.sh" "${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}" play
