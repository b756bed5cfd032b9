#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UBSan) in build-fuzz/ and
# runs each for SECONDS, starting from its seed corpus in tests/fuzz/corpus/. New inputs collect
# in build-fuzz/corpus/, crashes in build-fuzz/artifacts/. Exits non-zero when a target crashed.
#   scripts/fuzz.sh 60            every target for a minute
#   scripts/fuzz.sh 60 prefab     one target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(level_file level_source stored_values save_file prefab script)
fi
build=build-fuzz
jobs=${FUZZ_BUILD_JOBS:-8}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUCKLOAD_FUZZ=ON \
    -DTRUCKLOAD_BUILD_TESTS=OFF -DTRUCKLOAD_BUILD_BENCH=OFF >/dev/null
fi
mkdir -p "$build/logs"
if ! cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}" >"$build/logs/build.log" 2>&1; then
  tail -40 "$build/logs/build.log"
  exit 2
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  if "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$artifacts/" "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    result=ok
  else
    result="CRASH (see $log and $artifacts/)"
    status=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "fuzz_$target: ${executions:-?} executions in ${seconds} s, corpus $(ls "$corpus" | wc -l) inputs: $result"
done
exit $status
