#!/usr/bin/env bash
# The main job: set up, build and run everything that runs end to end. Until
# the local server and the host stand-in exist, that is the suite's tests
# against its simulated instruments and bus.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/test.sh
