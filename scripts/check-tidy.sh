#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy on the core (src/sys,
# src/l10n, src/manifest, src/zip, src/plan, src/engine, src/operation) and the command line (src/cli).
#
#   scripts/check-tidy.sh [BUILD_DIR]    default: build
#
# BUILD_DIR must hold a compile database (every configure writes one); the
# build is configured there when it is not. Fails on any finding.
# CLANG_TIDY names another clang-tidy to run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
clang_tidy="${CLANG_TIDY:-clang-tidy}"

if [[ ! -f "$build/compile_commands.json" ]]; then
    cmake -S . -B "$build" -G Ninja >/dev/null
fi
# Generated headers must exist before the sources that include them are read.
cmake --build "$build" --target vorlane_version >/dev/null 2>&1 || true

mapfile -t files < <(git ls-files -- 'src/sys/*.cpp' 'src/l10n/*.cpp' 'src/manifest/*.cpp' 'src/zip/*.cpp' 'src/plan/*.cpp' 'src/engine/*.cpp' 'src/operation/*.cpp' \
    'src/cli/*.cpp')
printf '%s\0' "${files[@]}" |
    xargs -0 -n 4 -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$clang_tidy" -p "$build" --quiet 2> >(grep -v 'warnings generated\.$' >&2)
echo "check-tidy: ${#files[@]} file(s) without findings"
