#!/usr/bin/env bash
# Tumbex benchmark: generates large class files, lists each in both styles
# several times, and compares the time with `cat` writing the same listing
# and, when it is installed, with `javap -c -v -p`. See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run.sh [--size full|small] [--runs N] [--tumbex PATH] [--list PATH] [--baseline PATH] [--work DIR]
  --size    full (default): the large files at full size, and again at a tenth
            of it to show how the cost grows; small: tiny files, for CI
  --runs    timed runs per measurement; the median is shown (default 5, small 2)
  --tumbex  the Tumbex binary to measure (default: a Release build made here)
  --list    the tumbex-list binary to measure against it (default: the same build)
  --baseline
            a second Tumbex binary, measured in the same runs, each run paired
            with one of it; a last table shows both and the ratio
  --work    scratch directory for tools, class files and listings
            (default ${TMPDIR:-/tmp}/tumbex-bench)
EOF
}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
size=full
runs=
tumbex=
tumbex_list=
baseline=
work=${TMPDIR:-/tmp}/tumbex-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --tumbex) tumbex=$2; shift 2 ;;
    --list) tumbex_list=$2; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
case "$size" in
  full) scale=1; runs=${runs:-5}; small_runs=1000; javap_small_runs=20; many_count=10000 ;;
  small) scale=0.01; runs=${runs:-2}; small_runs=100; javap_small_runs=4; many_count=500 ;;
  *) usage >&2; exit 2 ;;
esac

mkdir -p "$work"
work=$(cd "$work" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

echo "== building the benchmark tools" >&2
cmake -S "$here" -B "$work/tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/tools" -j"$jobs" >/dev/null
timer=$work/tools/ProcessTimer
if [ -z "$tumbex" ]; then
  echo "== building Tumbex (Release)" >&2
  cmake -S "$repo" -B "$work/tumbex-build" -DCMAKE_BUILD_TYPE=Release -DTUMBEX_TESTS=OFF >/dev/null
  cmake --build "$work/tumbex-build" -j"$jobs" --target Tumbex tumbex-list tumbex-asm >/dev/null
  tumbex=$work/tumbex-build/Tumbex
fi
tumbex=$(cd "$(dirname "$tumbex")" && pwd)/$(basename "$tumbex")
tumbex_list=${tumbex_list:-$(dirname "$tumbex")/tumbex-list}
if [ ! -x "$tumbex_list" ]; then
  echo "bench/run.sh: no tumbex-list at $tumbex_list (give --list PATH)" >&2
  exit 2
fi
tumbex_list=$(cd "$(dirname "$tumbex_list")" && pwd)/$(basename "$tumbex_list")
# With a baseline, every Tumbex run is paired with a run of the baseline on
# the same arguments (ProcessTimer --alternate), and each measurement is
# recorded in $against for the last table.
alternate=()
if [ -n "$baseline" ]; then
  if [ ! -x "$baseline" ] || [ -d "$baseline" ]; then
    echo "bench/run.sh: $baseline is not an executable file" >&2
    exit 2
  fi
  baseline=$(cd "$(dirname "$baseline")" && pwd)/$(basename "$baseline")
  alternate=(--alternate "$baseline")
fi

have_javap=false
if command -v javap >/dev/null 2>&1; then have_javap=true; fi

generate() {   # DIR SCALE
  mkdir -p "$1"
  "$work/tools/ClassGenerator" "$1" "$2"
}

run_dir=$work/run
rm -rf "$run_dir"
mkdir -p "$run_dir"
cd "$run_dir"   # Tumbex writes Plim.plim into the current directory

echo "== generating the class files (scale $scale)" >&2
generate "$work/classes" "$scale"
generated=(pool.class methods.class rawattr.class smallattrs.class)
files=()
for name in "${generated[@]}"; do files+=("$work/classes/$name"); done
# The samples in the early format, which Tumbex reads.
early_samples=("$repo"/samples/Sample*.class)
for sample in "${early_samples[@]}"; do files+=("$sample"); done

filesize() { wc -c <"$1" | tr -d ' '; }

# The peak memory a file may take, as a multiple of its size (plus 16 MiB):
# twice the input, and eight times for a class of many tiny attributes,
# where the model's objects outweigh the bytes they come from.
peak_factor() { [ "$(basename "$1")" = smallattrs.class ] && echo 8 || echo 2; }

# Median seconds of Tumbex listing FILE in STYLE (braced or flat) to OUT,
# and its peak resident KiB: "<seconds> <KiB> <failures>", followed by the
# same three for the baseline when there is one. With MODE "new" the outputs
# of the previous run are removed first (untimed); with "overwrite" each run
# truncates them, as a second run in a row does.
time_tumbex() {   # FILE STYLE OUT MODE
  local flag=() fresh=()
  [ "$2" = flat ] && flag=(-)
  [ "${4:-new}" = new ] && fresh=(--fresh "$3" --fresh "$run_dir/Plim.plim")
  "$timer" --runs "$runs" "${fresh[@]}" "${alternate[@]}" -- "$tumbex" "${flag[@]}" "$1" "$3" |
    awk '{ printf "%s%s %s %s", (NR > 1 ? " " : ""), $1, $3, $4 } END { print "" }'
}

# One row of the baseline table: what was measured and the two results.
against=$run_dir/against.txt
baseline_failures=0
record() {   # FILE STYLE WHAT SECONDS KIB BASELINE_SECONDS BASELINE_KIB BASELINE_FAILURES
  [ -n "$baseline" ] || return 0
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7" >>"$against"
  baseline_failures=$((baseline_failures + $8))
}

# The same for IoFloor: the reading and writing alone that a run must do.
time_floor() {   # FILE LISTING_BYTES OUT MODE
  local fresh=()
  [ "$4" = new ] && fresh=(--fresh "$3" --fresh "$run_dir/Plim.plim")
  "$timer" --runs "$runs" "${fresh[@]}" -- "$work/tools/IoFloor" "$1" "$2" "$3" | awk '{print $1}'
}

time_cat() {   # LISTING MODE
  local fresh=()
  [ "$2" = new ] && fresh=(--fresh "$run_dir/copy.txt")
  "$timer" --runs "$runs" "${fresh[@]}" --stdout "$run_dir/copy.txt" -- cat "$1" | awk '{print $1}'
}

echo
echo "Tumbex benchmark: size $size, $runs runs per figure, medians of whole processes"
echo "new files: the previous run's listing, Plim.plim and cat's copy are removed before each run (untimed);"
echo "overwriting: each run truncates and rewrites them, as a second run in a row does"
echo "MB = 10^6 bytes; MiB = 2^20 bytes; limit = twice the input plus 16 MiB (eight times for smallattrs.class);"
echo "x cat = Tumbex time / cat time"
if [ -n "$baseline" ]; then
  echo "baseline: $baseline, run alongside in every Tumbex measurement (last table)"
fi
printf '%-20s %-6s %8s %10s %8s %7s | %-29s | %-29s\n' "" "" "" "" "" "" "new files" "overwriting"
printf '%-20s %-6s %8s %10s %8s %7s | %8s %6s %7s %5s | %8s %6s %7s %5s\n' \
  file style "input MB" "listing MB" "peak MiB" limit "Tumbex s" "MB/s" "cat s" "x cat" "Tumbex s" "MB/s" "cat s" "x cat"
declare -A braced_time
floor_rows=()
failures=0
for file in "${files[@]}"; do
  name=$(basename "$file")
  input=$(filesize "$file")
  for style in braced flat; do
    listing=$run_dir/listing.txt
    read -r seconds peak failed b_seconds b_peak b_failed < <(time_tumbex "$file" "$style" "$listing" new)
    failures=$((failures + failed))
    record "$name" "$style" "new files" "$seconds" "$peak" "$b_seconds" "$b_peak" "$b_failed"
    cat_seconds=$(time_cat "$listing" new)
    read -r o_seconds o_peak failed b_seconds b_peak b_failed < <(time_tumbex "$file" "$style" "$listing" overwrite)
    failures=$((failures + failed))
    record "$name" "$style" "overwriting" "$o_seconds" "$o_peak" "$b_seconds" "$b_peak" "$b_failed"
    [ "$o_peak" -gt "$peak" ] && peak=$o_peak
    o_cat_seconds=$(time_cat "$listing" overwrite)
    out=$(filesize "$listing")
    [ "$style" = braced ] && braced_time[$name]=$seconds
    floor_seconds=$(time_floor "$file" "$out" "$run_dir/floor.txt" new)
    o_floor_seconds=$(time_floor "$file" "$out" "$run_dir/floor.txt" overwrite)
    floor_rows+=("$(awk -v f="$name" -v s="$style" -v t="$seconds" -v c="$cat_seconds" -v l="$floor_seconds" \
        -v ot="$o_seconds" -v oc="$o_cat_seconds" -v ol="$o_floor_seconds" 'BEGIN {
      printf "%-20s %-6s | %8.4f %7.2f %8.2f | %8.4f %7.2f %8.2f",
        f, s, l, (c > 0 ? l / c : 0), (l > 0 ? t / l : 0), ol, (oc > 0 ? ol / oc : 0), (ol > 0 ? ot / ol : 0) }')")
    awk -v f="$name" -v s="$style" -v in_="$input" -v out="$out" -v p="$peak" -v k="$(peak_factor "$file")" \
        -v t="$seconds" -v c="$cat_seconds" -v ot="$o_seconds" -v oc="$o_cat_seconds" 'BEGIN {
      printf "%-20s %-6s %8.2f %10.2f %8.1f %7.1f | %8.4f %6.0f %7.4f %5.2f | %8.4f %6.0f %7.4f %5.2f\n",
        f, s, in_ / 1e6, out / 1e6, p / 1024, k * in_ / 1048576 + 16,
        t, (t > 0 ? out / 1e6 / t : 0), c, (c > 0 ? t / c : 0),
        ot, (ot > 0 ? out / 1e6 / ot : 0), oc, (oc > 0 ? ot / oc : 0) }'
    rm -f "$listing" "$run_dir/copy.txt" "$run_dir/Plim.plim" "$run_dir/floor.txt"
  done
done

echo
echo "I/O floor: IoFloor reads the input whole and writes a listing of the same size and Plim.plim, in the"
echo "same writes as Tumbex, with no parsing or formatting: the least a run must cost. Besides the listing"
echo "that cat copies, a run reads the input and writes it back, so the floor alone may exceed a multiple of cat"
printf '%-20s %-6s | %-26s | %-26s\n' "" "" "new files" "overwriting"
printf '%-20s %-6s | %8s %7s %8s | %8s %7s %8s\n' file style "floor s" "x cat" "x floor" "floor s" "x cat" "x floor"
printf '%s\n' "${floor_rows[@]}"

if $have_javap; then
  echo
  echo "javap -c -v -p: one run per file (it is slow); ratio = javap time / Tumbex braced time;"
  echo "not on smallattrs.class, whose unnamed attributes javap reports as errors"
  printf '%-20s %9s %10s %10s %8s\n' file "javap s" "javap MB" "peak MiB" ratio
  for file in "${files[@]}"; do
    name=$(basename "$file")
    [ "$name" = smallattrs.class ] && continue
    read -r seconds _ peak _ < <("$timer" --runs 1 --stdout "$run_dir/javap.txt" -- javap -c -v -p "$file")
    out=$(filesize "$run_dir/javap.txt")
    awk -v f="$name" -v t="$seconds" -v out="$out" -v p="$peak" -v b="${braced_time[$name]}" 'BEGIN {
      printf "%-20s %9.3f %10.2f %10.1f %8.0f\n", f, t, out / 1e6, p / 1024, (b > 0 ? t / b : 0) }'
    rm -f "$run_dir/javap.txt"
  done
else
  echo
  echo "javap is not on this machine: the comparison with it is skipped"
fi

if [ "$size" = full ]; then
  echo
  echo "Growth: the same files at a tenth of the size (scale 0.1), new files; ratio = full / tenth"
  generate "$work/tenth" 0.1
  printf '%-20s %-6s %12s %11s\n' file style "input ratio" "time ratio"
  for name in "${generated[@]}"; do
    big=$work/classes/$name
    small=$work/tenth/$name
    for style in braced flat; do
      read -r t_big p_big _ b_big bp_big b_failed < <(time_tumbex "$big" "$style" "$run_dir/listing.txt")
      record "$name" "$style" "growth, full" "$t_big" "$p_big" "$b_big" "$bp_big" "$b_failed"
      read -r t_small p_small _ b_small bp_small b_failed < <(time_tumbex "$small" "$style" "$run_dir/listing.txt")
      record "$name" "$style" "growth, tenth" "$t_small" "$p_small" "$b_small" "$bp_small" "$b_failed"
      awk -v f="$name" -v s="$style" -v a="$(filesize "$big")" -v b="$(filesize "$small")" -v x="$t_big" -v y="$t_small" 'BEGIN {
        printf "%-20s %-6s %12.2f %11.2f\n", f, s, a / b, (y > 0 ? x / y : 0) }'
    done
  done
  rm -f "$run_dir/listing.txt"
fi

echo
echo "tumbex-list against Tumbex: the same work (the listing into a new file and the class written back),"
echo "each tumbex-list run paired with a Tumbex run; medians; ratio = tumbex-list time / Tumbex time;"
echo "the reports of smallattrs.class go to standard error with tumbex-list and are left out here"
printf '%-20s %-6s %-8s %10s %13s %6s\n' file style reading "Tumbex s" "tumbex-list s" ratio
for file in "${files[@]}"; do
  name=$(basename "$file")
  for style in braced flat; do
    for reading in current early; do
      flag=() list_flags=()
      [ "$style" = flat ] && { flag=(-); list_flags=(-f); }
      [ "$reading" = early ] && list_flags+=(--early)
      read -r t_list _ _ list_failed t_tumbex _ _ tumbex_failed < <("$timer" --runs "$runs" --pair \
          --fresh "$run_dir/listing.txt" --fresh "$run_dir/Plim.plim" --fresh "$run_dir/back.class" -- \
          "$tumbex_list" "${list_flags[@]}" -o "$run_dir/listing.txt" -w "$run_dir/back.class" "$file" -- \
          "$tumbex" "${flag[@]}" "$file" "$run_dir/listing.txt" 2>/dev/null |
        awk '{ printf "%s%s", (NR > 1 ? " " : ""), $0 } END { print "" }')
      failures=$((failures + list_failed + tumbex_failed))
      awk -v f="$name" -v s="$style" -v r="$reading" -v a="$t_tumbex" -v b="$t_list" 'BEGIN {
        printf "%-20s %-6s %-8s %10.4f %13.4f %6.3f\n", f, s, r, a, b, (a > 0 ? b / a : 0) }'
    done
  done
done
rm -f "$run_dir/listing.txt" "$run_dir/Plim.plim" "$run_dir/back.class"

tumbex_asm=$(dirname "$tumbex_list")/tumbex-asm
if [ -x "$tumbex_asm" ]; then
  echo
  echo "tumbex-asm beside tumbex-list: each generated class listed (current reading) into a new file, and"
  echo "that listing assembled back into a new class; medians; asm MB/s = listing MB / tumbex-asm s;"
  echo "back: whether the class assembled is the input byte for byte"
  printf '%-20s %-6s %10s %10s %10s %9s %s\n' file style "listing MB" "list s" "asm s" "asm MB/s" back
  for name in "${generated[@]}"; do
    file=$work/classes/$name
    for style in braced flat; do
      list_flags=()
      [ "$style" = flat ] && list_flags=(-f)
      read -r t_list _ _ list_failed < <("$timer" --runs "$runs" --fresh "$run_dir/asm.lst" -- \
        "$tumbex_list" "${list_flags[@]}" -o "$run_dir/asm.lst" "$file" 2>/dev/null)
      read -r t_asm _ _ asm_failed < <("$timer" --runs "$runs" --fresh "$run_dir/back.class" -- \
        "$tumbex_asm" -o "$run_dir/back.class" "$run_dir/asm.lst" 2>/dev/null)
      back=identical
      cmp -s "$file" "$run_dir/back.class" || { back=DIFFERS; failures=$((failures + 1)); }
      failures=$((failures + asm_failed))
      awk -v f="$name" -v s="$style" -v m="$(filesize "$run_dir/asm.lst")" -v a="$t_list" -v b="$t_asm" \
          -v k="$back" 'BEGIN {
        printf "%-20s %-6s %10.2f %10.4f %10.4f %9.0f %s\n", f, s, m / 1e6, a, b, (b > 0 ? m / 1e6 / b : 0), k }'
    done
  done
  rm -f "$run_dir/asm.lst" "$run_dir/back.class"
fi

echo
echo "tumbex-list on current.class (methods.class as a current compiler writes it: invokedynamic, the wide"
echo "forms, their pool entries, a Signature per method) against methods.class, of about the same size;"
echo "listing into a new file, paired runs, medians; ratio = current / early"
printf '%-6s %10s %10s %11s %11s %6s\n' style "current MB" "early MB" "current s" "early s" ratio
for style in braced flat; do
  list_flags=()
  [ "$style" = flat ] && list_flags=(-f)
  read -r t_current _ _ current_failed t_early _ _ early_failed < <("$timer" --runs "$runs" --pair \
      --fresh "$run_dir/listing.txt" -- \
      "$tumbex_list" "${list_flags[@]}" -o "$run_dir/listing.txt" "$work/classes/current.class" -- \
      "$tumbex_list" "${list_flags[@]}" -o "$run_dir/listing.txt" "$work/classes/methods.class" |
    awk '{ printf "%s%s", (NR > 1 ? " " : ""), $0 } END { print "" }')
  failures=$((failures + current_failed + early_failed))
  awk -v s="$style" -v a="$(filesize "$work/classes/current.class")" -v b="$(filesize "$work/classes/methods.class")" \
      -v x="$t_current" -v y="$t_early" 'BEGIN {
    printf "%-6s %10.2f %10.2f %11.4f %11.4f %6.3f\n", s, a / 1e6, b / 1e6, x, y, (y > 0 ? x / y : 0) }'
done
rm -f "$run_dir/listing.txt"

echo
list=$run_dir/small-classes.txt
printf '%s\n' "${early_samples[@]}" >"$list"
count=$(wc -l <"$list" | tr -d ' ')
echo "Small classes: $small_runs runs, one process each, over the $count bundled sample classes in turn;"
echo "Tumbex lists to a new file each time (and writes a new Plim.plim), javap writes to /dev/null"
read -r _ total peak failed _ b_total b_peak b_failed < <("$timer" --runs "$small_runs" --list "$list" \
  --fresh "$run_dir/small.txt" --fresh "$run_dir/Plim.plim" "${alternate[@]}" -- "$tumbex" "{}" "$run_dir/small.txt" |
  awk '{ printf "%s%s", (NR > 1 ? " " : ""), $0 } END { print "" }')
failures=$((failures + failed))
if [ -n "$baseline" ]; then
  record "small classes" "-" "per class" "$(awk -v t="$total" -v n="$small_runs" 'BEGIN { printf "%.6f", t / n }')" \
    "$peak" "$(awk -v t="$b_total" -v n="$small_runs" 'BEGIN { printf "%.6f", t / n }')" "$b_peak" "$b_failed"
fi
awk -v n="$small_runs" -v t="$total" 'BEGIN { printf "  Tumbex: %.3f s in all, %.3f ms per class\n", t, t / n * 1000 }'
if $have_javap; then
  read -r _ jtotal _ _ < <("$timer" --runs "$javap_small_runs" --list "$list" -- javap -c -v -p "{}")
  awk -v n="$small_runs" -v m="$javap_small_runs" -v t="$total" -v j="$jtotal" 'BEGIN {
    per = j / m
    printf "  javap -c -v -p: %d runs took %.3f s, scaled to %d runs: %.3f s, %.3f ms per class\n", m, j, n, per * n, per * 1000
    printf "  javap / Tumbex per class: %.0f\n", per / (t / n) }'
fi
rm -f "$run_dir/small.txt" "$run_dir/Plim.plim"

echo
# A build folder of many small classes: Tumbex run once per class in a shell
# loop, against one tumbex-list --check over the folder, on one worker and on
# one per core.
many=$work/many
rm -rf "$many"
"$work/tools/ClassGenerator" --many "$many" "$many_count"
mapfile -t many_files < <(find "$many" -name '*.class' | LC_ALL=C sort)
cores=$(nproc 2>/dev/null || echo 1)
echo "Many small classes: a folder of $many_count generated classes of about 450 bytes; this machine has $cores cores"
echo "(nproc); Tumbex once per class in a bash loop, listing to one file; tumbex-list --check over the folder"
echo "with -j 1 and -j $cores (the default), standard output to /dev/null; $runs runs each, medians"
loop='tumbex=$1; out=$2; shift 2; for f in "$@"; do "$tumbex" "$f" "$out" >/dev/null || exit 1; done'
read -r loop_seconds _ _ loop_failed < <("$timer" --runs 1 --fresh "$run_dir/many.txt" -- \
  bash -c "$loop" loop "$tumbex" "$run_dir/many.txt" "${many_files[@]}")
failures=$((failures + loop_failed))
printf '%-34s %9s %10s %9s\n' command seconds "classes/s" "x loop"
many_row() {   # WHAT SECONDS
  awk -v w="$1" -v t="$2" -v n="$many_count" -v l="$loop_seconds" 'BEGIN {
    printf "%-34s %9.3f %10.0f %9.1f\n", w, t, (t > 0 ? n / t : 0), (t > 0 ? l / t : 0) }'
}
many_row "Tumbex, once per class" "$loop_seconds"
for jobs in 1 "$cores"; do
  read -r seconds _ _ failed < <("$timer" --runs "$runs" -- "$tumbex_list" --check -j "$jobs" "$many")
  failures=$((failures + failed))
  many_row "tumbex-list --check -j $jobs" "$seconds"
done
rm -rf "$many" "$run_dir/many.txt" "$run_dir/Plim.plim"

if [ -n "$baseline" ]; then
  echo
  echo "Against the baseline $baseline:"
  echo "every Tumbex figure above, each run paired with a baseline run on the same arguments, the two taking"
  echo "turns to go first; medians (small classes: the mean per class); ratio = Tumbex time / baseline time"
  awk -F '\t' '
    BEGIN {
      printf "%-20s %-6s %-14s %10s %10s %6s | %10s %12s\n", "file", "style", "files", "Tumbex s", "baseline s",
        "ratio", "Tumbex MiB", "baseline MiB"
      worst = -1
    }
    {
      ratio = $6 > 0 ? $4 / $6 : 0
      printf "%-20s %-6s %-14s %10.4f %10.4f %6.3f | %10.1f %12.1f\n", $1, $2, $3, $4, $6, ratio, $5 / 1024, $7 / 1024
      if (ratio > worst) { worst = ratio; at = $1 " " ($2 == "-" ? "" : $2 " ") $3 }
    }
    END { if (worst >= 0) printf "worst ratio: %.3f (%s)\n", worst, at }' "$against"
  rm -f "$against"
fi

if [ "$failures" -ne 0 ]; then
  echo "Tumbex failed in $failures runs" >&2
  exit 1
fi
if [ "$baseline_failures" -ne 0 ]; then
  echo "the baseline failed in $baseline_failures runs" >&2
  exit 1
fi
