#!/usr/bin/env bash
# CI stage: the test suite built with ThreadSanitizer, for the thread that
# writes tumbex-list's output while its parent takes in the workers'
# listings. The tests that run the programs under a limit of address space
# are left out: ThreadSanitizer's shadow memory cannot live in one.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing

jobs=$(nproc)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTUMBEX_TSAN=ON -DTUMBEX_WERROR=ON
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -E '^Memory\.|AllocationThatFailsEndsThePhase'
