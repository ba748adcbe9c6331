#!/usr/bin/env bash
# Renders the window with the sample kit loaded into docs/window.png and its
# plan pane into docs/plan-pane.png (the pictures in README), offscreen, so
# they can be made on any machine.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${VORLANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target vorlane-snapshot

# A fresh kit in the build folder, so the picture shows the same location each time.
kit="$build/sample-kit"
rm -rf -- "$kit"
./examples/make-sample-kit.sh "$kit" >/dev/null

mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build/src/app/vorlane-snapshot" "$kit" docs/window.png docs/plan-pane.png
echo "Wrote docs/window.png and docs/plan-pane.png"
