#!/usr/bin/env bash
# What --check --format jsonl costs over --check: both over each folder,
# taking turns so that a busy machine weighs on both alike, with -j 1 and
# with one worker per core (or --jobs N), the least wall time of several
# runs. See bench/README.md.
set -euo pipefail

usage() {
  echo "usage: bench/jsonl.sh [--runs N] [--jobs N] LIST FOLDER..." >&2
}

runs=5
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) usage; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { usage; exit 2; }
list=$1
shift

# Seconds of one run, its output thrown away.
run_once() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

echo "$(nproc) cores; least of $runs runs, taking turns; seconds"
printf '%-40s %10s %10s\n' "" "-j 1" "-j $jobs"
for folder in "$@"; do
  declare -A least=()
  for ((i = 0; i < runs; i++)); do
    for j in 1 "$jobs"; do
      for format in listing jsonl; do
        t=$(run_once "$list" -j "$j" --check --format "$format" "$folder")
        if [ -z "${least[$format,$j]:-}" ] || [ "$(echo "$t < ${least[$format,$j]}" | bc)" = 1 ]; then
          least[$format,$j]=$t
        fi
      done
    done
  done
  count=$(find "$folder" -name '*.class' | wc -l)
  for format in listing jsonl; do
    printf '%-40s %10.3f %10.3f\n' "--check --format $format ($count classes)" "${least[$format,1]}" "${least[$format,$jobs]}"
  done
  unset least
done
