#!/usr/bin/env bash
# Installs what is missing, builds Talvero with its tests and benchmarks, and runs every
# test (the web player's in headless Chromium too); then runs the core and tool tests
# under the sanitizers and each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The browser tests' locked packages (never a browser download: they drive
# the system's chromium). CMake registers those tests only when they are there.
(cd web && npm ci --ignore-scripts --no-audit --no-fund)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVERO_BUILD_TESTS=ON -DTALVERO_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/run-sanitized.sh
