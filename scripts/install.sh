#!/usr/bin/env bash
# The install step: writes into the registry of an installation what the
# suite needs to run on a fresh machine, through the suite's own programs:
# the root folder value "HTMLDirectory" (where none is set yet) and the class
# registrations of every server (the local server TolkInstrument, the
# pump-system server, the Pexin module server and the method editor), and the
# shipped settings the suite's programs need where none is set yet (the
# Rivok diagnostics' service code, as its salted hash).
#   scripts/install.sh [BIN_DIR]    the folder of the built programs (build/bin)
# The installation is the one of TOLK_HOME (default
# ${XDG_DATA_HOME:-$HOME/.local/share}/tolkware), its registry TOLK_REGISTRY
# (default $TOLK_HOME/registry.reg).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$source_dir/build/bin}")
home=${TOLK_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/tolkware}
mkdir -p "$home/html"

for program in TolkInstrument tolk-register libTolkInstr.so libPexin.so libTolkEditMgr.so; do
  [[ -e $bin/$program ]] || { echo "install.sh: $bin/$program is missing; build first" >&2; exit 1; }
done

# A registry text quotes '\' and '"' with a backslash.
quoted_html=$(realpath -m "$home/html" | sed 's/[\\"]/\\&/g')
settings=$(mktemp)
trap 'rm -f "$settings"' EXIT
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments]\n"HTMLDirectory"="%s"\n' \
  "$quoted_html" >"$settings"
"$bin/tolk-register" --import-missing "$settings"
service_code=$source_dir/RivokDiagnostics/data/ServiceCode.reg
if [[ -f $service_code ]]; then
  "$bin/tolk-register" --import-missing "$service_code"
fi

"$bin/TolkInstrument" -RegServer
for library in libTolkInstr.so libPexin.so libTolkEditMgr.so; do
  "$bin/tolk-register" "$bin/$library"
done
echo "install.sh: registered the suite's servers in the installation at $home"
