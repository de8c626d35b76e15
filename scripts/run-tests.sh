#!/usr/bin/env bash
# Installs what is missing, builds Talvero with its tests and benchmarks, and runs every
# test; then runs the core and tool tests under the sanitizers and each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVERO_BUILD_TESTS=ON -DTALVERO_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/run-sanitized.sh
