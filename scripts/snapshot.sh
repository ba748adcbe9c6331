#!/usr/bin/env bash
# Takes the README pictures from a real window: the window program runs on a
# private X server (Xvfb) under a window manager (openbox), with the sample
# kit loaded and two rows chosen by the keyboard, and is shot with its frame
# into docs/window.png; its plan pane is cut from that picture into
# docs/plan-pane.png. Needs the Debian packages xvfb, openbox, xdotool,
# x11-apps and netpbm (not needed to build or test).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${VORLANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target vorlane

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf -- "$work"
}
trap cleanup EXIT

# A fresh kit under a name like an administrator's, and settings of its own.
kit="$work/product-4.2"
mkdir -p "$work/config"
./examples/make-sample-kit.sh "$kit" >/dev/null

display=":$((50 + RANDOM % 50))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$display" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$display" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$build/src/app/vorlane" "$kit" >/dev/null 2>&1 &
pids+=($!)
sleep 3

export DISPLAY="$display"
window="$(xdotool search --name ' — Vorlane$' | head -n 1)"
# To the list (its label's Alt+T), the first row, then the third one added to it.
xdotool key --window "$window" alt+t Down Up ctrl+Down ctrl+Down ctrl+space
xdotool mousemove 1270 790
sleep 1

mkdir -p docs
# The window with the frame the window manager gave it, cut from the whole screen.
info="$(xwininfo -id "$window")"
X="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
Y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
WIDTH="$(sed -n 's/.*Width: *//p' <<<"$info")"
HEIGHT="$(sed -n 's/.*Height: *//p' <<<"$info")"
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
xwd -silent -root | xwdtopnm 2>/dev/null >"$work/screen.pnm"
pamcut -left $((X - left)) -top $((Y - top)) -width $((WIDTH + left + right)) -height $((HEIGHT + top + bottom)) \
    "$work/screen.pnm" | pnmtopng >docs/window.png
# The plan pane's place in the window's first size (720 x 460) with the default font.
pamcut -left $((X + 490)) -top $((Y + 123)) -width 224 -height 282 "$work/screen.pnm" | pnmtopng >docs/plan-pane.png
echo "Wrote docs/window.png and docs/plan-pane.png"
