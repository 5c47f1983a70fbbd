#!/usr/bin/env bash
# The main job against an installed suite (cmake --install build --prefix
# PREFIX): registers the installation of PREFIX in a home of its own below
# RUN_DIR and runs one whole run of a system of every module kind against the
# simulated instruments, as the host drives it:
#   - tolk-gpib-bus with the devices of scripts/mainjob/bus-devices.txt: a
#     Pexin module (pumps A, B, C), a second Pexin module serving the
#     Fennick pump, the Tamber controller, the Corrin heater and a detector;
#   - the Ixtal pump and the Rivok organizer simulators on loopback ports;
#   - the fake generic-pump server, registered for the generic kind "Orlin";
#   - the registry configuration of the example system.reg, then the host
#     stand-in tolk-host: it creates the local server and carries out "run"
#     with the example method.xml (Identify, SetupMethod straight after it,
#     the run); both are installed in PREFIX/share/tolkware/examples from
#     scripts/mainjob.
# It prints the host's calls and answers, one line per status poll during
# the run, the error entries and the printed method, and ends with what the
# run folder holds.
set -euo pipefail
usage='usage: run-installed.sh PREFIX RUN_DIR [MINUTES]
  PREFIX   where the suite is installed (cmake --install build --prefix PREFIX)
  RUN_DIR  the run folder: home, traces, logs and the status of every poll
  MINUTES  the run time of the method (default 0.2)
Exit code: 0 a run without error entries, 1 otherwise or when a simulator
does not come up, 2 on a bad argument.'
case ${1:-} in -h | --help) echo "$usage"; exit 0 ;; esac
if (($# < 2 || $# > 3)); then
  echo "run-installed.sh: give PREFIX and RUN_DIR (see --help)" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "$1")
run_dir=$(realpath -m "$2")
minutes=${3:-0.2}
if ! [[ $minutes =~ ^[0-9]*\.?[0-9]+$ ]] || [[ $minutes =~ ^[0.]+$ ]]; then
  echo "run-installed.sh: MINUTES must be a number above 0, not '$minutes' (see --help)" >&2
  exit 2
fi
bin=$prefix/lib/tolkware
data=$source_dir/scripts/mainjob
# The system and the method as the installation ships them.
examples=$prefix/share/tolkware/examples
mkdir -p "$run_dir/polls"

export TOLK_HOME=$run_dir/home
export TOLK_REGISTRY=$TOLK_HOME/registry.reg
export TOLK_IPC_NAMESPACE=mainjob$$_
export TOLK_GPIB_BUS=$run_dir/gpib.sock
unset TOLK_VIRTUAL_CLOCK
"$source_dir/scripts/install.sh" --prefix "$prefix"

pids=()
stop_simulators() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_simulators EXIT

# Starts a simulator program with its output in $run_dir/NAME.out.
start() {
  local name=$1
  shift
  "$@" >"$run_dir/$name.out" 2>&1 &
  pids+=($!)
}

# The port a simulator serves, from its "serving 127.0.0.1:PORT" line; waits
# up to 10 s for it.
port_of() {
  local name=$1 line
  for _ in $(seq 100); do
    line=$(grep -o 'serving 127\.0\.0\.1:[0-9]*' "$run_dir/$name.out" 2>/dev/null || true)
    [[ -n $line ]] && { echo "${line##*:}"; return 0; }
    sleep 0.1
  done
  echo "run-installed.sh: $name did not come up:" >&2
  cat "$run_dir/$name.out" >&2
  return 1
}

devices=()
while read -r device; do
  [[ -z $device || $device == \#* ]] || devices+=(--device "$device")
done <"$data/bus-devices.txt"
start bus "$bin/tolk-gpib-bus" --socket "$TOLK_GPIB_BUS" --trace "$run_dir/bus-trace.txt" \
  "${devices[@]}"
start ixtal "$bin/tolk-ixtal-sim" --trace "$run_dir/ixtal-trace.txt"
start rivok "$bin/tolk-rivok-sim" --trace "$run_dir/rivok-trace.txt"
ixtal_port=$(port_of ixtal)
rivok_port=$(port_of rivok)
for _ in $(seq 100); do [[ -S $TOLK_GPIB_BUS ]] && break; sleep 0.1; done

sed -e "s/@IXTAL_PORT@/$ixtal_port/" -e "s/@RIVOK_PORT@/$rivok_port/" "$examples/system.reg" \
  >"$run_dir/system.reg"
"$bin/tolk-register" --import "$run_dir/system.reg"

generic_pump_class={7C4B1E20-5A3D-4E8F-9B61-2D0C7A9E4F11}
"$bin/tolk-fake-generic-pump" -RegServer --clsid "$generic_pump_class"
export TOLK_FAKE_PUMP_CLSID=$generic_pump_class
export TOLK_FAKE_PUMP_SCRIPT=$data/generic-pump.script
export TOLK_FAKE_PUMP_RECORD=$run_dir/generic-pump-calls.txt

# The method with the run time asked for.
sed "0,/<RunTime>[^<]*<\/RunTime>/s//<RunTime>$minutes<\/RunTime>/" "$examples/method.xml" \
  >"$run_dir/method.xml"

echo "run-installed.sh: Ixtal pump at 127.0.0.1:$ixtal_port, Rivok organizer at" \
  "127.0.0.1:$rivok_port, bus at $TOLK_GPIB_BUS; a run of $minutes min"
set +e
"$bin/tolk-host" "run:$run_dir/method.xml,$minutes" | tee "$run_dir/host.txt" |
  "$source_dir/scripts/mainjob/poll-lines.sh" "$run_dir/polls"
status=${PIPESTATUS[0]}
set -e

# What the run folder holds: each entry that is there, with what it is.
echo
echo "The run folder $run_dir holds:"
while IFS='|' read -r entry what; do
  [[ -e $run_dir/$entry ]] && printf '  %-24s %s\n' "$entry" "$what"
done <<'ENTRIES'
build.log|the build's and the installation's output
install/|the installed suite that ran (bin, lib/tolkware, share)
home/|the installation's home (TOLK_HOME): registry.reg, html/ with the documents
home/Log/|the suite's logs (log.txt; alarm.txt and SystemLog.txt when written)
home/html/Zolan/|the documents, schemas and the status-detail file
host.txt|the host's calls and answers as tolk-host printed them, status XML included
polls/|the status detail of every poll of the run, one XML file each (0001.xml ...)
method.xml|the method that ran, with the run time asked for
system.reg|the system configuration imported into the registry
bus-trace.txt|every IEEE-488 transfer: time, address, direction, bytes as text
ixtal-trace.txt|every HTTP packet to and from the Ixtal pump simulator
rivok-trace.txt|every HTTP packet to and from the Rivok organizer simulator
generic-pump-calls.txt|the calls the generic pump server received
bus.out|the bus simulator's own output
ixtal.out|the Ixtal pump simulator's own output
rivok.out|the Rivok organizer simulator's own output
ENTRIES
exit "$status"
