#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each on a fresh copy of its seed
# corpus (tests/fuzz/corpus/<name>) for the given number of seconds.
#
#   tools/run-fuzz.sh SECONDS [NAME...]      (default: every target)
#
# Prints the executions of each target; exits non-zero when a target crashed or a property failed.
# The input that did it is kept in build/fuzz/artifacts/ and the log in build/fuzz/logs/.
set -euo pipefail

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ || "$1" -lt 1 ]]; then
  echo "usage: $0 SECONDS-PER-TARGET [NAME...]" >&2
  exit 2
fi
seconds=$1
shift

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
jobs=${JOBS:-2}

for tool in clang++ cmake ninja; do
  command -v "$tool" >/dev/null || { echo "run-fuzz: $tool is missing (make deps installs it)" >&2; exit 2; }
done

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DQUILLET_FUZZ=ON -DQUILLET_BUILD_TESTS=OFF -DQUILLET_WERROR=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target quillet_fuzzers

all=(profile_file history activation_packet query_target)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")

# Longest input per target: whole files for the readers, a few packets for the socket check.
declare -A max_len=([profile_file]=65536 [history]=65536 [activation_packet]=64 [query_target]=8192)

# The targets write their scratch files under TMPDIR: memory-backed when possible, removed at the end.
scratch_parent=/dev/shm
[[ -d $scratch_parent && -w $scratch_parent ]] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/quillet-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$build/artifacts" "$build/logs"
failed=()
total=0
for name in "${targets[@]}"; do
  bin="$build/fuzz-bin/fuzz_$name"
  seeds="$root/tests/fuzz/corpus/$name"
  [[ -x $bin && -d $seeds ]] || { echo "run-fuzz: no target or seed corpus named '$name'" >&2; exit 2; }

  corpus="$build/corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp -r "$seeds/." "$corpus/"

  # Inputs that once failed are read too (libFuzzer writes new inputs to the first folder only).
  extra=()
  [[ -d $root/tests/fuzz/regressions/$name ]] && extra=("$root/tests/fuzz/regressions/$name")

  log="$build/logs/$name.log"
  status=0
  TMPDIR="$scratch" "$bin" \
    -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len="${max_len[$name]:-4096}" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    "$corpus" "${extra[@]}" >"$log" 2>&1 || status=$?

  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  inputs=$(find "$corpus" -type f | wc -l)
  if [[ $status -ne 0 ]]; then
    echo "fuzz $name: FAILED (exit $status) after ${execs:-?} executions; log $log"
    grep -E 'ERROR: |property failed|Test unit written to' "$log" | head -n 5 | sed 's/^/  /'
    failed+=("$name")
  else
    echo "fuzz $name: ${execs:-0} executions in ${seconds} s, corpus ${inputs} inputs"
    total=$((total + ${execs:-0}))
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets passed, ${total} executions"
