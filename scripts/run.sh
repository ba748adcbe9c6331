#!/usr/bin/env bash
# Installs the Debian packages that are missing, builds the two programs
# (nothing else), makes a fresh copy of the sample kit in build/sample-kit and
# starts the window there.
set -euo pipefail
cd "$(dirname "$0")/.."

install_missing_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "run.sh: not a Debian system; install the packages of .ci/packages yourself." >&2
        return
    fi
    local missing=() package
    while read -r package; do
        case "$package" in '' | '#'*) continue ;; esac
        if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$package")
        fi
    done < .ci/packages
    [ "${#missing[@]}" -gt 0 ] || return 0

    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "run.sh: missing packages: ${missing[*]}; run as root or install sudo." >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing_packages

# Only the two programs: the tests and benchmarks are scripts/test.sh's to build.
cmake -S . -B build -G Ninja
targets=(vorlane-cli)
if grep -q '^VORLANE_BUILD_GUI:BOOL=ON$' build/CMakeCache.txt; then
    targets+=(vorlane)
fi
cmake --build build --target "${targets[@]}"

kit="$PWD/build/sample-kit"
rm -rf -- "$kit"
./examples/make-sample-kit.sh "$kit"

window="$PWD/build/src/app/vorlane"
have_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}

echo
echo "Sample kit: $kit"
if [ -x "$window" ] && have_display; then
    echo "In the window, press \"...\" and choose any file of that folder (updateSite.zip, say)."
    cd -- "$kit"
    exec "$window"
fi

if [ -x "$window" ]; then
    echo "No display here (DISPLAY and WAYLAND_DISPLAY are empty), so the window cannot open."
    echo "On a desktop, start it with: cd \"$kit\" && \"$window\""
else
    echo "The window is not built."
fi
# Without the window, the command line shows what the kit offers.
echo "What vorlane-cli offers on the sample kit:"
./build/src/vorlane-cli list "$kit"
echo
echo "Try: ./build/src/vorlane-cli plan \"$kit\" Quillon.Charts   (see README.md, \"The command line\")"
