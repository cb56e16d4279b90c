#!/usr/bin/env bash
# CI stage: the shape of the source tree (tools/check-structure): no folder
# includes one above it, no file is longer than 400 lines nor function
# longer than 60, and the engine library holds no writable data.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing python3 clang-tidy binutils

# The Release build of the earlier CI step holds the compile commands.
if [ ! -f build/compile_commands.json ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
python3 tools/check-structure --build build layers files functions data
