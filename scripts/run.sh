#!/usr/bin/env bash
# The main job: sets up and builds the suite, installs it into a home of its
# own and runs one whole run of a system of every module kind against the
# simulated instruments, as the host drives it:
#   - tolk-gpib-bus with the devices of scripts/mainjob/bus-devices.txt: a
#     Pexin module (pumps A, B, C), a second Pexin module serving the
#     Fennick pump, the Tamber controller, the Corrin heater and a detector;
#   - the Ixtal pump and the Rivok organizer simulators on loopback ports;
#   - the fake generic-pump server, registered for the generic kind "Orlin";
#   - the registry configuration of scripts/mainjob/system.reg, then the host
#     stand-in tolk-host: it creates the local server and carries out "run"
#     with scripts/mainjob/method.xml (Identify, SetupMethod straight after
#     it, the run), printing the states, the status detail during the run,
#     the error entries and the printed method; a method that a module did
#     not take ends the run there with the reason.
#   scripts/run.sh [MINUTES]     the run time (default 0.2)
# The run folder build/mainjob keeps the home, the transfer traces of the
# bus and the simulators, the generic pump's call record and the logs.
# Exit code: that of tolk-host (0 a run without error entries, 1 otherwise),
# 1 when a simulator does not come up.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
scripts/setup.sh
minutes=${1:-0.2}
bin=$source_dir/build/bin
data=$source_dir/scripts/mainjob
run_dir=$source_dir/build/mainjob
rm -rf "$run_dir"
mkdir -p "$run_dir"

export TOLK_HOME=$run_dir/home
export TOLK_REGISTRY=$TOLK_HOME/registry.reg
export TOLK_IPC_NAMESPACE=mainjob$$_
export TOLK_GPIB_BUS=$run_dir/gpib.sock
unset TOLK_VIRTUAL_CLOCK
scripts/install.sh "$bin"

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
  echo "run.sh: $name did not come up:" >&2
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

sed -e "s/@IXTAL_PORT@/$ixtal_port/" -e "s/@RIVOK_PORT@/$rivok_port/" "$data/system.reg" \
  >"$run_dir/system.reg"
"$bin/tolk-register" --import "$run_dir/system.reg"

generic_pump_class={7C4B1E20-5A3D-4E8F-9B61-2D0C7A9E4F11}
"$bin/tolk-fake-generic-pump" -RegServer --clsid "$generic_pump_class"
export TOLK_FAKE_PUMP_CLSID=$generic_pump_class
export TOLK_FAKE_PUMP_SCRIPT=$data/generic-pump.script
export TOLK_FAKE_PUMP_RECORD=$run_dir/generic-pump-calls.txt

echo "run.sh: Ixtal pump at 127.0.0.1:$ixtal_port, Rivok organizer at 127.0.0.1:$rivok_port," \
  "bus at $TOLK_GPIB_BUS; run folder $run_dir"
"$bin/tolk-host" "run:$data/method.xml,$minutes"
