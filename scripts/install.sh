#!/usr/bin/env bash
# The install step: writes into the registry of an installation what the
# suite needs to run on a fresh machine, through the suite's own programs:
# the root folder value "HTMLDirectory" (where none is set yet) and the class
# registrations of every server (the local server TolkInstrument, the
# pump-system server, the Pexin module server and the method editor), and the
# shipped settings the suite's programs need where none is set yet (the
# Rivok diagnostics' service code, as its salted hash).
usage='usage: install.sh [--prefix PREFIX | BIN_DIR]
  --prefix PREFIX  register the suite installed below PREFIX (cmake --install
                   build --prefix PREFIX, or /usr for the Debian package)
  BIN_DIR          register the programs of a build folder (default build/bin)
The installation is the one of TOLK_HOME (default
${XDG_DATA_HOME:-$HOME/.local/share}/tolkware), its registry TOLK_REGISTRY
(default $TOLK_HOME/registry.reg). Exit code 0 when registered, 1 on failure,
2 on a bad argument.'
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$script_dir/.." && pwd)
# The settings shipped beside the installed copy of this script, else in
# the source tree.
shipped=$source_dir/RivokDiagnostics/data
case ${1:-} in
  -h | --help) echo "$usage"; exit 0 ;;
  --prefix)
    [[ $# -eq 2 ]] || { echo "install.sh: --prefix needs a folder (see --help)" >&2; exit 2; }
    prefix=$(realpath -m "$2")
    bin=$prefix/lib/tolkware
    shipped=$prefix/share/tolkware ;;
  -*) echo "install.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  *)
    [[ $# -le 1 ]] || { echo "install.sh: one BIN_DIR at most (see --help)" >&2; exit 2; }
    if [[ $# -eq 0 && -x $script_dir/../../lib/tolkware/tolk-register ]]; then
      bin=$(realpath "$script_dir/../../lib/tolkware")  # the installed copy of this script
      shipped=$script_dir
    else
      bin=$(realpath -m "${1:-$source_dir/build/bin}")
    fi ;;
esac
home=${TOLK_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/tolkware}
mkdir -p "$home/html"

for program in TolkInstrument tolk-register libTolkInstr.so libPexin.so libTolkEditMgr.so; do
  [[ -e $bin/$program ]] || { echo "install.sh: $bin/$program is missing; build or install first" >&2; exit 1; }
done

# A registry text quotes '\' and '"' with a backslash.
quoted_html=$(realpath -m "$home/html" | sed 's/[\\"]/\\&/g')
settings=$(mktemp)
trap 'rm -f "$settings"' EXIT
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments]\n"HTMLDirectory"="%s"\n' \
  "$quoted_html" >"$settings"
"$bin/tolk-register" --import-missing "$settings"
service_code=$shipped/ServiceCode.reg
if [[ -f $service_code ]]; then
  "$bin/tolk-register" --import-missing "$service_code"
fi

"$bin/TolkInstrument" -RegServer
for library in libTolkInstr.so libPexin.so libTolkEditMgr.so; do
  "$bin/tolk-register" "$bin/$library"
done
echo "install.sh: registered the suite's servers of $bin in the installation at $home"
