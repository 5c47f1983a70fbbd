#!/usr/bin/env bash
# Draws the dialogs offscreen (no X server needed) and writes one PNG per
# dialog into build/screenshots/. Each shot program takes its fixture data
# from a temporary TOLK_HOME, removed afterwards.
#   scripts/screenshots.sh [--build <dir>]   (default build dir: build)
# Exit codes: 0 all written, 1 a shot failed, 2 bad arguments or no build.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,6s/^# \{0,1\}//p' "$0"
}

build_dir=build
while (($#)); do
  case $1 in
    --help|-h) usage; exit 0 ;;
    --build) [[ $# -ge 2 ]] || { echo "screenshots.sh: --build needs a folder" >&2; exit 2; }
             build_dir=$2; shift 2 ;;
    *) echo "screenshots.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done

shots=(ChildSheetShot TableGridShot EditorWidgetsShot GradientGridShot RemoteDialogsShot EventGridShot
       IxtalDiagnosticsShot MethodEditorShot GenericPumpShot ConfigDialogsShot HtmlPanelShot
       EditMgrDialogsShot PagesShot RivokDiagnosticsShot)
output="$build_dir/screenshots"
mkdir -p "$output"
status=0
for shot in "${shots[@]}"; do
  program=$(find "$build_dir" -type f -name "$shot" -perm -u+x 2>/dev/null | head -n 1)
  if [[ -z $program ]]; then
    echo "screenshots.sh: $shot is not built in $build_dir (run scripts/setup.sh)" >&2
    exit 2
  fi
  home=$(mktemp -d)
  if ! env -u DISPLAY -u WAYLAND_DISPLAY TOLK_HOME="$home" QT_QPA_PLATFORM=offscreen \
      "$program" --output "$output"; then
    echo "screenshots.sh: $shot failed" >&2
    status=1
  fi
  rm -rf "$home"
done
exit $status
