#!/usr/bin/env bash
# Installs what is missing, builds Talvero and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVERO_BUILD_TESTS=OFF -DTALVERO_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)"
exec ./build/bin/talvero
