#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
#   scripts/test.sh [--sanitize]    with AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/test.sh --thread        with ThreadSanitizer (by hand, not in CI); any
#                                   report, of any process the tests start, fails it
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh "$@"
build_dir=build
[[ ${1:-} == --sanitize ]] && build_dir=build-asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [[ ${1:-} != --thread ]]; then
  ctest --test-dir "$build_dir" --output-on-failure -j "${TOLK_JOBS:-$(nproc)}"
  exit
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
ctest --test-dir build-tsan --output-on-failure -j "${TOLK_JOBS:-$(nproc)}" || status=$?
if compgen -G "$reports/report.*" >/dev/null; then
  cat "$reports"/report.*
  echo "ThreadSanitizer reported in $(ls "$reports" | wc -l) processes: $reports" >&2
  exit 1
fi
exit "$status"
