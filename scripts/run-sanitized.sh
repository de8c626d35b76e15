#!/usr/bin/env bash
# Builds the core, the command-line tool and their tests with clang under the
# address and undefined-behaviour sanitizers, runs those tests, then runs each
# fuzz target for FUZZ_SECONDS (default 25) from a copy of its seed corpus.
# Expects what scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS="${FUZZ_SECONDS:-25}"
BUILD=build-sanitize

# A finding stops the program with a failure, so the test or fuzz run fails.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVERO_BUILD_UI=OFF -DTALVERO_BUILD_BENCH=OFF -DTALVERO_BUILD_TESTS=ON \
  -DTALVERO_SANITIZE=ON -DTALVERO_FUZZ=ON
cmake --build "$BUILD" -j"$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for corpus in tests/fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  mkdir -p "$scratch/$name" "$scratch/$name-findings"
  cp "$corpus"* "$scratch/$name/"
  echo "== fuzz_$name for ${FUZZ_SECONDS}s"
  if ! "$BUILD/tests/fuzz/fuzz_$name" "$scratch/$name" -max_total_time="$FUZZ_SECONDS" -timeout=20 \
      -dict=tests/fuzz/document.dict -artifact_prefix="$scratch/$name-findings/" -print_final_stats=1 2>"$scratch/$name.log"; then
    tail -n 60 "$scratch/$name.log"
    for finding in "$scratch/$name-findings/"*; do
      [ -f "$finding" ] || continue
      echo "-- finding $(basename "$finding") (base64):"
      base64 "$finding"
    done
    exit 1
  fi
  grep -E "^(stat::number_of_executed_units|Done)" "$scratch/$name.log" || true
done
