#!/usr/bin/env bash
# Builds everything (tests and benchmarks too, beside the two programs that
# run.sh builds) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
