#!/usr/bin/env bash
# How tumbex-list's workers scale: for each folder, --check and a listing
# to a file (-o, as a new file and over the last run's), on one process
# (-j 1) and on N workers, the least wall time of several runs. With
# --baseline, a second tumbex-list runs each measurement too, the two taking
# turns, so that a busy machine weighs on both alike. See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/jobs.sh [--runs N] [--jobs N] [--baseline OLD] [--output FILE] [--side-by-side FOLDER] LIST FOLDER...
  LIST        the tumbex-list binary to measure
  --runs      runs behind each figure, the least is shown (default 5)
  --jobs      workers of the parallel runs (default: nproc)
  --baseline  another tumbex-list, measured in the same runs
  --output    the listing file of the -o runs (default ${TMPDIR:-/tmp}/tumbex-jobs.lst)
  --side-by-side
              first and last, what the machine gives: as many one-process
              checks of FOLDER at once as there are workers, against one
EOF
}

runs=5
jobs=$(nproc)
baseline=
output=${TMPDIR:-/tmp}/tumbex-jobs.lst
side=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    --output) output=$2; shift 2 ;;
    --side-by-side) side=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { usage >&2; exit 2; }
list=$1
shift
binaries=("$list")
[ -n "$baseline" ] && binaries+=("$baseline")

# Seconds of one run; "fresh" takes the last listing away first, outside the span.
run_once() {
  local fresh=$1 start end
  shift
  [ "$fresh" = fresh ] && rm -f "$output"
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# One row: each binary on one process and on $jobs, the least of $runs runs.
row() {
  local name=$1 fresh=$2 i b j
  shift 2
  declare -A least=()
  for ((i = 0; i < runs; i++)); do
    for b in "${!binaries[@]}"; do
      for j in 1 "$jobs"; do
        local t
        t=$(run_once "$fresh" "${binaries[$b]}" -j "$j" "$@")
        if [ -z "${least[$b,$j]:-}" ] || [ "$(echo "$t < ${least[$b,$j]}" | bc)" = 1 ]; then
          least[$b,$j]=$t
        fi
      done
    done
  done
  printf '%-34s' "$name"
  for b in "${!binaries[@]}"; do
    printf '  %7.3f %7.3f %5.1fx' "${least[$b,1]}" "${least[$b,$jobs]}" "$(echo "scale=2; ${least[$b,1]} / ${least[$b,$jobs]}" | bc)"
  done
  echo
}

# The speed-up the machine itself gives, with whatever else runs on it:
# $jobs one-process checks at once, each as long as one alone would take.
side_by_side() {
  [ -n "$side" ] || return 0
  local one all i
  one=$(run_once keep "$list" -j 1 --check "$side")
  local start end
  start=$(date +%s.%N)
  for ((i = 0; i < jobs; i++)); do "$list" -j 1 --check "$side" > /dev/null 2>&1 & done
  wait
  end=$(date +%s.%N)
  all=$(echo "$end - $start" | bc)
  printf '%s one-process checks of %s at once: %.1f times the work of one\n' "$jobs" "$side" \
    "$(echo "scale=2; $jobs * $one / $all" | bc)"
}

side_by_side
echo "$(nproc) cores; least of $runs runs; seconds with -j 1, with -j $jobs, and the speed-up"
printf '%-34s  %-22s' "" "$list"
[ -n "$baseline" ] && printf '  %-22s' "$baseline"
echo
for folder in "$@"; do
  count=$(find "$folder" -name '*.class' | wc -l)
  row "--check ($count classes)" keep --check "$folder"
  row "-o, a new file" fresh -o "$output" "$folder"
  row "-o, over the last" keep -o "$output" "$folder"
done
rm -f "$output"
side_by_side
