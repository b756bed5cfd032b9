#!/usr/bin/env bash
# Fails when a folder of the game includes a folder that comes after it, or when the folders'
# includes form a cycle. The folders, lowest first (a folder uses only itself and those before
# it; app and tools, at the top, use neither each other):
#   runtime, core/vocab, core/rules, ads, progress, util, scene, core, pages, app | tools
#   scripts/check-layers.sh [ROOT]    ROOT: the source tree (default: this repository)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folders=()
for folder in src tools; do
  [ -d "$folder" ] && folders+=("$folder")
done

status=0
grep -rnH --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
  "${folders[@]}" | sort -t: -k1,1 -k2,2n >"$work/includes" || true

# Each include of a game folder: its line, and the edge between the two folders.
awk -F: -v edges="$work/edges" '
  function layer(path) {
    if (path ~ /^runtime\//) return "0 runtime"
    if (path ~ /^core\/vocab\//) return "1 vocab"
    if (path ~ /^core\/rules\//) return "2 rules"
    if (path ~ /^ads\//) return "3 ads"
    if (path ~ /^progress\//) return "4 progress"
    if (path ~ /^util\//) return "5 util"
    if (path ~ /^scene\//) return "6 scene"
    if (path ~ /^core\//) return "7 core"
    if (path ~ /^pages\//) return "8 pages"
    if (path ~ /^app\//) return "9 app"
    if (path ~ /^tools\//) return "9 tools"
    return ""
  }
  {
    file = $1; line = $2
    text = $0; sub(/^[^:]*:[^:]*:/, "", text)
    included = text; sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
    own_path = file; sub(/^src\//, "", own_path)
    split(layer(own_path), own, " ")
    if (included ~ /(^|\/)\.\.\//) {
      printf "%s:%s: includes \"%s\" by a relative path out of its folder\n", file, line, included
      bad = 1; next
    }
    target = layer(included)
    if (target == "") next
    split(target, to, " ")
    if (to[2] == own[2]) next
    print own[2], to[2] > edges
    if (to[1] + 0 >= own[1] + 0) {
      printf "%s:%s: %s includes \"%s\", but %s does not come before %s\n", file, line, own[2], included, to[2], own[2]
      bad = 1
    }
  }
  END { exit bad }
' "$work/includes" >&2 || status=1

touch "$work/edges"
if ! sort -u "$work/edges" | tsort >/dev/null 2>"$work/loops"; then
  echo "the folders include each other in a cycle:" >&2
  awk '/input contains a loop/ { if (loop) print "  " loop; loop = ""; next }
       { sub(/^tsort: /, ""); loop = loop (loop ? " -> " : "") $0 }
       END { if (loop) print "  " loop }' "$work/loops" >&2
  status=1
fi

if [ "$status" -eq 0 ]; then
  echo "layers: every include follows runtime, vocab, rules, ads, progress, util, scene, core, pages, app | tools"
fi
exit "$status"
