#!/usr/bin/env bash
# The main job: sets up and builds the suite (quietly: the progress goes to
# the run folder's build.log, errors are shown), installs it into the run
# folder build/mainjob and runs one whole run of a system of every module kind
# against the simulated instruments, as the host drives it
# (scripts/run-installed.sh says what runs).
set -euo pipefail
usage='usage: scripts/run.sh [MINUTES]
Builds the suite, installs it into build/mainjob/install and runs the main
job there: one whole run of the method scripts/mainjob/method.xml with
MINUTES as its run time (default 0.2), against the simulated instruments.
Prints the host'"'"'s calls and answers and one line per status poll, and
ends with what the run folder build/mainjob holds.
Exit code: 0 a run without error entries, 1 otherwise (or a failed build),
2 on a bad argument.'
case ${1:-} in
  -h | --help) echo "$usage"; exit 0 ;;
  -*) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
if (($# > 1)); then
  echo "run.sh: one MINUTES at most (see --help)" >&2
  exit 2
fi
minutes=${1:-0.2}
if ! [[ $minutes =~ ^[0-9]*\.?[0-9]+$ ]] || [[ $minutes =~ ^[0.]+$ ]]; then
  echo "run.sh: MINUTES must be a number above 0, not '$minutes' (see --help)" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
run_dir=$PWD/build/mainjob
rm -rf "$run_dir"
mkdir -p "$run_dir"
log=$run_dir/build.log

# Shows the errors of a failed step from the log, or its end when none is
# marked so, and fails.
failed() {
  echo "run.sh: $1 failed (all of it in $log):" >&2
  local marked='error|missing|cannot|not found'
  if grep -qiE "$marked" "$log"; then
    grep -iE "$marked" "$log" | head -40 >&2
  else
    tail -20 "$log" >&2
  fi
  exit 1
}

echo "run.sh: building (progress in $log)"
scripts/setup.sh >"$log" 2>&1 || failed "the build"
cmake --install build --prefix "$run_dir/install" >>"$log" 2>&1 || failed "the installation"
exec scripts/run-installed.sh "$run_dir/install" "$run_dir" "$minutes"
