#!/usr/bin/env bash
# Runs the web build's command-line tools under Node and checks that they behave as the desktop's:
# the thirty-level replay gives the recorded dumps line for line, from a file and from stdin; the
# exit codes of a bad flag and a bad script line match; the level checker passes every level and,
# when the desktop checker is built, prints the same report; every library of the web build links
# and works in a program of its own; the game's page, served on 127.0.0.1, runs in headless
# Chromium to its first level at 30 frames per second with nothing but its own messages on the
# console; and, when built (scripts/build-web.sh --tests), the
# test suites pass under Node but for the tests that cannot apply to the web build.
#   tests/web/check-web.sh [BUILD_WEB_DIR] [DESKTOP_BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/../.."
web=$(realpath -m "${1:-build-web}")
desktop=${2:-build}
node_run=(node --no-experimental-fetch)
sim=$web/src/app/truckload-sim.js
levels=$web/tools/truckload-levels.js
data=tests/data/app
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
pass() {
  echo "ok: $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAILED: $1"
  failed=$((failed + 1))
}

# Names the first dump that differs and the keys of it that differ.
explain_difference() {
  python3 - "$1" "$2" <<'PY'
import json, sys
got = open(sys.argv[1]).read().splitlines()
want = open(sys.argv[2]).read().splitlines()
for i, (g, w) in enumerate(zip(got, want)):
    if g != w:
        gj, wj = json.loads(g), json.loads(w)
        keys = [k for k in sorted(set(gj) | set(wj)) if gj.get(k) != wj.get(k)]
        print(f"  dump {i + 1} differs in {', '.join(keys)}")
        for k in keys[:3]:
            print(f"    web:     {json.dumps(gj.get(k))[:300]}")
            print(f"    recorded:{json.dumps(wj.get(k))[:300]}")
        break
else:
    print(f"  {len(got)} dumps from the web build, {len(want)} recorded")
PY
}

check_replay() {
  local how=$1 output=$scratch/replay-$1.jsonl
  local start end
  start=$(date +%s.%N)
  if [ "$how" = file ]; then
    "${node_run[@]}" "$sim" --seed 11 "$data/thirty-levels.txt" >"$output" 2>"$scratch/err"
  else
    "${node_run[@]}" "$sim" --seed 11 - <"$data/thirty-levels.txt" >"$output" 2>"$scratch/err"
  fi
  local code=$?
  end=$(date +%s.%N)
  local seconds
  seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }')
  if [ $code -ne 0 ]; then
    fail "replay from $how: exit code $code"
    sed 's/^/  /' "$scratch/err" | head -n 20
  elif cmp -s "$output" "$data/thirty-levels.expected.jsonl"; then
    pass "replay from $how: $(wc -l <"$output") dumps as recorded (${seconds} s)"
  else
    fail "replay from $how: dumps differ from the recording"
    explain_difference "$output" "$data/thirty-levels.expected.jsonl"
  fi
}

check_exit_code() {
  local what=$1 want=$2
  shift 2
  "${node_run[@]}" "$@" >/dev/null 2>"$scratch/err"
  local code=$?
  if [ $code -eq "$want" ]; then
    pass "$what: exit code $code, $(head -n 1 "$scratch/err")"
  else
    fail "$what: exit code $code, expected $want"
  fi
}

check_levels() {
  "${node_run[@]}" "$levels" check >"$scratch/levels-web.txt" 2>&1
  local code=$?
  if [ $code -ne 0 ]; then
    fail "level checker: exit code $code"
    tail -n 5 "$scratch/levels-web.txt" | sed 's/^/  /'
    return
  fi
  local desktop_tool=$desktop/tools/truckload-levels
  if [ -x "$desktop_tool" ]; then
    "$desktop_tool" check >"$scratch/levels-desktop.txt" 2>&1
    if cmp -s "$scratch/levels-web.txt" "$scratch/levels-desktop.txt"; then
      pass "level checker: $(wc -l <"$scratch/levels-web.txt") lines, the same as the desktop's"
    else
      fail "level checker: its report differs from the desktop's"
      diff "$scratch/levels-desktop.txt" "$scratch/levels-web.txt" | head -n 10 | sed 's/^/  /'
    fi
  else
    pass "level checker: every level passes ($desktop_tool not built, report not compared)"
  fi
}

check_libraries() {
  local build=$web/libraries-check prefix=$web/deps/prefix
  local font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  if ! { [ -f "$build/build.ninja" ] || emcmake cmake -S tests/web/libraries -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"; } \
    >"$scratch/libraries.log" 2>&1 || ! cmake --build "$build" >>"$scratch/libraries.log" 2>&1; then
    fail "libraries: the check program does not build"
    tail -n 10 "$scratch/libraries.log" | sed 's/^/  /'
  elif "${node_run[@]}" "$build/libraries-check.js" "$font" >"$scratch/libraries.txt" 2>&1; then
    pass "libraries: $(paste -sd ';' "$scratch/libraries.txt" | sed 's/;/; /g')"
  else
    fail "libraries: $(tail -n 1 "$scratch/libraries.txt")"
  fi
}

# The site played in headless Chromium (tests/web/browser-test.sh); its checks count here.
check_browser() {
  tests/web/browser-test.sh "$web" >"$scratch/browser.txt" 2>&1
  local code=$?
  local ok bad
  ok=$(grep -c '^ok: ' "$scratch/browser.txt")
  bad=$(grep -c '^FAILED: ' "$scratch/browser.txt")
  grep -v ' passed, [0-9]* failed$' "$scratch/browser.txt" | sed 's/^\(ok\|FAILED\): /\1: browser: /'
  passed=$((passed + ok))
  failed=$((failed + bad))
  if [ $code -ne 0 ] && [ "$bad" -eq 0 ]; then
    fail "browser: the test did not run (exit code $code)"
    tail -n 10 "$scratch/browser.txt" | sed 's/^/  /'
  fi
}

# Tests whose subject the web build does not have: threads, a killed child process, SDL's
# per-user folder as the save folder, SDL's audio output to a file (the web's SDL has only the
# browser's audio), the picture tests of the renderer and of the game (not built: they draw
# through the desktop's GL driver), the include-root test (it runs the compiler on its own, with
# the desktop's system headers); saves opened by a second game or a child process under another
# user, and an analytics file locked by another connection (the browser runs one game in one
# process, with no users and no file locks); and SQLite's write-ahead log, which the web build
# does not keep (a -wal beside a damaged save is lost when it is opened: the web keeps its save
# otherwise).
not_for_the_web='ThreadsMaySubscribe|EventsFromSeveralThreads|StoreCrashTest|DefaultSavePathIsInACreatedPerUserFolder|AudioOutput[.]|render_tests_NOT_BUILT|play_tests_NOT_BUILT|LayerRoots[.]|StoreRecoveryTest.*GarbageBytes|StoreSaveFileTest.(AWriteProtectedFile|AFileTheGameCannotRead|ASecondGameOnTheSameSave)|AnalyticsStoreTest.ALockedFile|FurniturePictures[.]'

check_suites() {
  if [ ! -f "$web/tests/app_tests.js" ]; then
    echo "skipped: test suites (not built; scripts/build-web.sh --tests builds them)"
    return
  fi
  local start
  start=$(date +%s.%N)
  if ctest --test-dir "$web" -j 8 -E "$not_for_the_web" >"$scratch/ctest.txt" 2>&1; then
    local total skipped seconds
    total=$(grep -Eo 'tests failed out of [0-9]+' "$scratch/ctest.txt" | awk '{print $5}')
    skipped=$(grep -c '(Skipped)' "$scratch/ctest.txt")
    seconds=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.0f", e - s }')
    pass "test suites under Node: $((total - skipped)) tests pass, $skipped skip themselves (they run executables), ${seconds} s"
  else
    fail "test suites under Node"
    sed -n '/tests passed/p' "$scratch/ctest.txt" | sed 's/^/  /'
    # Each failed test with the last lines it printed.
    sed -n '/The following tests FAILED/,$p' "$scratch/ctest.txt" | sed 's/^/  /'
    grep -E '^[[:space:]]*[0-9]+ - .* \((Failed|Timeout|Exception)' "$scratch/ctest.txt" |
      sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/' |
      while read -r name; do
        echo "  --- $name"
        ctest --test-dir "$web" -R "^${name}\$" --output-on-failure 2>&1 | grep -vE '^(Test project|Internal ctest|$)' |
          tail -n 15 | sed 's/^/    /'
      done
  fi
}

export NODE_PATH=/usr/share/nodejs
for tool in "$sim" "$levels"; do
  [ -f "$tool" ] || { echo "check-web: $tool is missing; run scripts/build-web.sh first" >&2; exit 2; }
done
check_replay file
check_replay stdin
printf 'bogus\n' >"$scratch/bad.txt"
check_exit_code "unknown script command" 3 "$sim" "$scratch/bad.txt"
check_exit_code "unknown flag" 2 "$sim" --bogus
check_levels
check_libraries
check_browser
check_suites
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
