#!/usr/bin/env bash
# CI stage: run the benchmark once on small sizes, so that the generator, the
# timer and the runner keep working. It checks that every run succeeds and
# asserts nothing about the times.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
install_missing g++ cmake make mawk pkg-config libcli11-dev libzip-dev libssl-dev nlohmann-json3-dev

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--size small --work "$work")
# The Release build of the earlier CI step, when there is one.
if [ -x build/Tumbex ]; then
  args+=(--tumbex build/Tumbex)
fi
bash bench/run.sh "${args[@]}"
