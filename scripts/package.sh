#!/usr/bin/env bash
# Builds the two Debian packages: a release build without tests and benchmarks
# in build/package (or $VORLANE_PACKAGE_BUILD_DIR), then `cpack -G DEB` there.
# Progress goes to standard error; standard output gets the paths of the two
# .deb files, vorlane-cli's first, one a line, so that
# mapfile -t debs < <(scripts/package.sh) works.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v dpkg-shlibdeps >/dev/null 2>&1 || missing+=(dpkg-dev)
command -v file >/dev/null 2>&1 || missing+=(file)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "package.sh: the package's dependencies are found with tools that are missing; install: ${missing[*]}" >&2
    exit 1
fi

# Compiled as Debian compiles its packages: -O2 with every hardening flag that
# dpkg-buildflags gives (hardening=+all adds immediate binding, -z now, to
# the defaults; no -g: the programs are stripped).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

build="${VORLANE_PACKAGE_BUILD_DIR:-build/package}"
{
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
        "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
        -DBUILD_TESTING=OFF -DVORLANE_BUILD_BENCHMARKS=OFF
    cmake --build "$build"
    rm -f -- "$build"/vorlane_*.deb "$build"/vorlane-cli_*.deb
    (cd -- "$build" && cpack -G DEB)
} >&2

for package in vorlane-cli vorlane; do
    debs=("$build/${package}"_*.deb)
    if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        echo "package.sh: cpack made no single ${package}_*.deb in $build" >&2
        exit 1
    fi
    realpath -- "${debs[0]}"
done
