#!/usr/bin/env bash
# Runs ctest labels of a preset while stress-ng keeps CPUs busy beside them, as on a machine that
# is also building: what only holds on an idle machine fails here.
#
#   tools/run-under-load.sh [-p PRESET] [-c CPUS] [LABEL...]   (default: dev, 2, e2e reliability)
#
# Further ctest arguments go after "--". Exits with ctest's status; stress-ng is ended whatever
# happens (ctest failing, Ctrl-C, the script killed by TERM).
set -euo pipefail

preset=dev
cpus=2
while getopts "p:c:" opt; do
  case $opt in
    p) preset=$OPTARG ;;
    c) cpus=$OPTARG ;;
    *) echo "usage: $0 [-p PRESET] [-c CPUS] [LABEL...] [-- CTEST-ARGS...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
labels=()
while [[ $# -gt 0 && $1 != "--" ]]; do labels+=("$1"); shift; done
[[ ${1:-} == "--" ]] && shift
[[ ${#labels[@]} -gt 0 ]] || labels=(e2e reliability)

command -v stress-ng >/dev/null || { echo "run-under-load: stress-ng is missing (make deps installs it)" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# ctest takes one label regex: any of the given labels, whole.
regex="^($(IFS='|'; echo "${labels[*]}"))\$"

stress-ng --cpu "$cpus" --quiet &
stress=$!
stop_stress() {
  kill "$stress" 2>/dev/null || true
  wait "$stress" 2>/dev/null || true
}
trap stop_stress EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "run-under-load: stress-ng --cpu $cpus (pid $stress) beside ctest --preset $preset -L '$regex'"
started=$(date +%s)
rc=0
ctest --preset "$preset" -L "$regex" --output-on-failure -j 1 "$@" || rc=$?
echo "run-under-load: ctest ended with $rc after $(( $(date +%s) - started )) s under load"
exit "$rc"
