#!/usr/bin/env bash
# CI stage: build the libFuzzer target with clang and fuzz for about two
# minutes from a copy of the seed corpus. Any crash, sanitizer report,
# timeout or out-of-memory stops libFuzzer with a non-zero status, and so
# fails this stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing clang libclang-rt-14-dev pkg-config libcli11-dev libzip-dev libssl-dev nlohmann-json3-dev

jobs=$(nproc)
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBEX_FUZZ=ON -DTUMBEX_TESTS=OFF
cmake --build build-fuzz -j"$jobs" --target tumbex_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/findings" "$work/tmp"
cp fuzz/corpus/* "$work/corpus/"

# -timeout: seconds for one input (both styles, under the sanitizers);
# -rss_limit_mb also bounds any single allocation. -len_control=0 lets
# inputs grow to -max_len at once (large pools, archives of several classes),
# not only as slowly as libFuzzer grows them by default.
# The archive and folder modes make their temporary folders in TMPDIR.
status=0
TMPDIR="$work/tmp" build-fuzz/fuzz/tumbex_fuzz "$work/corpus" \
  -max_total_time=120 -timeout=10 -rss_limit_mb=2048 -max_len=65536 -len_control=0 \
  -dict=fuzz/tumbex.dict -print_final_stats=1 -artifact_prefix="$work/findings/" || status=$?

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  echo "fuzz: finding (status $status); the inputs that showed it:"
  for f in "$work/findings"/*; do
    [ -e "$f" ] || continue
    echo "== $(basename "$f")"
    od -A x -t x1z -v "$f" | head -40
  done
  exit 1
fi
echo "fuzz: no finding"
