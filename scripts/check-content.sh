#!/usr/bin/env bash
# Checks the shipped level content: every level can be solved, and both level files are exactly
# what their level source texts convert to.
#   scripts/check-content.sh build/tools/truckload-levels
set -euo pipefail
tool=${1:?usage: scripts/check-content.sh TOOLPATH}
assets="$(cd "$(dirname "$0")/.." && pwd)/assets"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" check --assets "$assets"

status=0
for name in Level BonusLevel; do
  if ! "$tool" parse "GameData/${name}Source" "$work/$name.json" --assets "$assets" >"$work/parse.log" 2>&1; then
    cat "$work/parse.log" >&2
    status=1
  elif ! diff -u "$assets/GameData/$name.json" "$work/$name.json" >&2; then
    echo "error: GameData/$name.json is not what GameData/${name}Source.txt converts to;" \
      "regenerate it with: $tool parse GameData/${name}Source assets/GameData/$name.json" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "level files match their source texts"
exit "$status"
