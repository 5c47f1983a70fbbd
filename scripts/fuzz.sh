#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ in the sanitizer build (build-asan/, as
# scripts/setup.sh --sanitize configures it: clang, ASan, UBSan, libFuzzer;
# after scripts/test.sh --sanitize there is nothing left to compile) and runs
# each for the given number of seconds (the two slowest targets,
# system_method and status_document, 10 and 5 times as long), TOLK_JOBS at a
# time (default: every core). What a run finds is kept in build-asan/fuzz-runs/:
# corpus/<target>/ the inputs it learnt, artifacts/<target>/ the inputs that
# failed, logs/<target>.log its output.
#   scripts/fuzz.sh [seconds] [target...]    default 60 seconds, every target
# Exit code 0 when every target ran clean, 1 when one failed, 2 for bad
# arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --help ]]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "fuzz.sh: the seconds must be a positive whole number, not '$seconds'" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))

scripts/setup.sh --sanitize tolk_fuzz_targets
build_dir=build-asan
runs=$build_dir/fuzz-runs

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    [[ $name == ReplayMain ]] || targets+=("$name")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The targets that build the pump system's documents from their schemas take
# about a second an input under the sanitizers, a hundred times the others'
# time: they run this many times the seconds, so that a short run still
# tries some hundreds of inputs.
declare -A time_factor=([system_method]=10 [status_document]=5)

# One target: its own corpus folder first (where libFuzzer adds what it
# learns), the kept seeds after it (read only).
run_target() {
  local name=$1 program="$build_dir/fuzz/fuzz_$1"
  if [[ ! -x $program ]]; then
    echo "$name: no such fuzz target" >&2
    return 1
  fi
  mkdir -p "$runs/corpus/$name" "$runs/artifacts/$name" "$runs/logs"
  local log="$runs/logs/$name.log"
  local time=$((seconds * ${time_factor[$name]:-1}))
  if "$program" -max_total_time="$time" -print_final_stats=1 \
       -artifact_prefix="$runs/artifacts/$name/" \
       "$runs/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
    echo "$name: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
                         grep -o '[0-9]*$') runs in $time s"
  else
    echo "$name: FAILED, see $log and $runs/artifacts/$name/"
    return 1
  fi
}

failed=0
running=0
for name in "${targets[@]}"; do
  if ((running >= ${TOLK_JOBS:-$(nproc)})); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
