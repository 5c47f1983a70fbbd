#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   scripts/test.sh [--sanitize]    with AddressSanitizer and UndefinedBehaviorSanitizer
#                                   (clang, build-asan/, the build scripts/fuzz.sh uses):
#                                   every test program whole (each test once, with the
#                                   leak check), the fuzz corpora and the installed main job
#   scripts/test.sh --thread        with ThreadSanitizer (by hand, not in CI); any
#                                   report, of any process the tests start, fails it
#   scripts/test.sh --stress N      the plain suite N times while stress-ng keeps twice as
#                                   many busy processor workers as there are cores (by
#                                   hand, not in CI): the failed tests of each repetition,
#                                   then a summary; each repetition's output in build/stress/
# Exit codes: 0 every test passed; 1 a test failed (or the build); 2 a bad argument.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,13s/^# \?//p' "$0"
}

case ${1:-} in
  "" | --sanitize | --thread) ;;
  --stress)
    if [[ $# -ne 2 || ! $2 =~ ^[1-9][0-9]*$ ]]; then
      echo "test.sh: --stress takes the number of repetitions, as in: scripts/test.sh --stress 10" >&2
      exit 2
    fi
    ;;
  --help | -h)
    usage
    exit 0
    ;;
  *)
    echo "test.sh: unknown argument $1 (see scripts/test.sh --help)" >&2
    exit 2
    ;;
esac

# The long cases wait on other processes on the real clock (an end-to-end
# case keeps a tenth of a core busy), so the cases run at twice the cores:
# the waiting ones overlap the rest. TOLK_JOBS=N sets the number.
test_jobs=${TOLK_JOBS:-$((2 * $(nproc)))}

# After a failed run: why each failed case failed (its failed tests and each
# failure's first lines, the sanitizers' and the harness's verdicts),
# taken from CTest's full log so that it stands at the end of the output,
# where a reader of the tail finds it.
print_failure_digest() {
  local dir=$1
  local failed=$dir/Testing/Temporary/LastTestsFailed.log log=$dir/Testing/Temporary/LastTest.log
  [[ -f $failed && -f $log ]] || return 0
  echo "why the failed cases failed:"
  cut -d: -f2- "$failed" | while read -r name; do
    echo "== $name"
    awk -v name="$name" '
      $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == name { inside = 1; next }
      !inside { next }
      /^<end of output>/ { exit }
      /: Failure$|^(Direct|Indirect) leak of / { after = 6 }
      after > 0 || /\[  FAILED  \]|ERROR: |SUMMARY: |runtime error|CMake Error|failed \(|ran [0-9]+ of its/ {
        if (after > 0) after--
        if (++shown <= 60) print "   " $0
      }' "$log"
  done
}

if [[ ${1:-} == --stress ]]; then
  repetitions=$2
  scripts/install-packages.sh stress-ng
  scripts/setup.sh
  logs=build/stress
  mkdir -p "$logs"
  workers=$((2 * $(nproc)))
  # In a session of its own, so that its workers end with it.
  setsid stress-ng --cpu "$workers" --timeout 0 --quiet >/dev/null 2>&1 &
  stress_pid=$!
  trap 'kill -- -"$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true' EXIT
  echo "stress-ng keeps $workers processor workers busy; the suite runs $repetitions times"
  failed_runs=0
  all_failures=()
  for ((run = 1; run <= repetitions; run++)); do
    failed_list=build/Testing/Temporary/LastTestsFailed.log
    rm -f "$failed_list"
    log=$logs/run-$run.log
    if ctest --test-dir build --output-on-failure -j "$test_jobs" >"$log" 2>&1; then
      echo "run $run of $repetitions: passed"
      continue
    fi
    failed_runs=$((failed_runs + 1))
    failures=()
    [[ -f $failed_list ]] && mapfile -t failures < <(cut -d: -f2- "$failed_list")
    ((${#failures[@]})) || failures=("(no test named: see $log)")
    print_failure_digest build >>"$log"
    echo "run $run of $repetitions: failed ${failures[*]} (output in $log, why at its end)"
    all_failures+=("${failures[@]}")
  done
  echo "passed $((repetitions - failed_runs)) of $repetitions runs under load"
  if ((failed_runs)); then
    echo "failed tests (how often):"
    printf '%s\n' "${all_failures[@]}" | sort | uniq -c | sort -rn
    exit 1
  fi
  exit 0
fi

scripts/setup.sh "$@"
build_dir=build
[[ ${1:-} == --sanitize ]] && build_dir=build-asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Under the sanitizers each test runs once, in its program's whole run; the
# single cases, the same tests a process each, are the plain run's.
ctest_filter=()
[[ ${1:-} == --sanitize ]] && ctest_filter=(-LE single)
if [[ ${1:-} != --thread ]]; then
  status=0
  ctest --test-dir "$build_dir" --output-on-failure -j "$test_jobs" "${ctest_filter[@]}" || status=$?
  ((status == 0)) || print_failure_digest "$build_dir"
  exit "$status"
fi

# Every process writes its reports into one folder, and its exit status stays
# its own (a helper's status is part of what a test checks). A child ends at
# once (the tests bound how long a child takes), and a child of fork may go
# on to start programs (Qt's QProcess forks in the multi-threaded program).
reports=$PWD/build-tsan/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="log_path=$reports/report exitcode=0 atexit_sleep_ms=0 die_after_fork=0\
 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
status=0
ctest --test-dir build-tsan --output-on-failure -j "$test_jobs" || status=$?
((status == 0)) || print_failure_digest build-tsan
if compgen -G "$reports/report.*" >/dev/null; then
  cat "$reports"/report.*
  echo "ThreadSanitizer reported in $(ls "$reports" | wc -l) processes: $reports" >&2
  exit 1
fi
exit "$status"
