#!/usr/bin/env bash
# Reads what tolk-host prints for "run" and passes it on, with each status
# poll of the run (its GetStatus, its GetStatusDetail and the status XML
# printed when it changed) as one line:
#   14:02:07  RUNNING   run 0.05 min  flow 1.00 mL/min  pressure 1200 psi  errors no
# The status XML of every poll goes to POLL_DIR/NNNN.xml, the same as the
# poll before it when it did not change.
#   poll-lines.sh POLL_DIR
set -euo pipefail
poll_dir=$1
mkdir -p "$poll_dir"

polls=0
in_run=0      # between TriggerMethod and Stop
pending=''    # "STATE ERRORS" of a GetStatusDetail whose line is not out yet
detail=''     # the last status XML
reading=''    # the status XML being read

# A field of the status XML's root element.
field() {
  xmllint --xpath "string(/*/*[local-name()='$1'])" "$2" 2>/dev/null || true
}

print_poll() {
  local state=${pending% *} errors=${pending#* } file
  polls=$((polls + 1))
  file=$(printf '%s/%04d.xml' "$poll_dir" "$polls")
  printf '%s' "$detail" >"$file"
  printf '%s  %-9s run %s min  flow %s %s  pressure %s psi  errors %s\n' "$(date +%T)" "$state" \
    "$(field RunTime "$file")" "$(field Flow "$file")" "$(field FlowUnits "$file")" \
    "$(field Pressure "$file")" "$errors"
  pending=''
}

# An answer of the host: "NAME: 0xXXXXXXXX ...".
answer='^[A-Za-z]+: 0x[0-9A-F]{8}'

while IFS= read -r line; do
  # The status XML of the poll, until its end (or, should it have none, the
  # host's next answer).
  if [[ -n $pending && ( -n $reading || $line == '<'* ) ]] && ! [[ $line =~ $answer ]]; then
    reading+=$line$'\n'
    if [[ $line == *'</'*'StatusDetail>'* ]]; then
      detail=$reading
      reading=''
      print_poll
    fi
    continue
  fi
  if [[ -n $reading ]]; then
    detail=$reading
    reading=''
  fi
  [[ -z $pending ]] || print_poll
  case $line in
    'TriggerMethod: '*) in_run=1 ;;
    'Stop: '*) in_run=0 ;;
    'GetStatus: '*) ((in_run)) && continue ;;
    'GetStatusDetail: '*)
      if ((in_run)); then
        # "GetStatusDetail: 0x00000000 RUNNING errors no"
        read -r _ _ state _ errors <<<"$line"
        pending="$state $errors"
        continue
      fi ;;
  esac
  printf '%s\n' "$line"
done
[[ -z $pending ]] || print_poll
