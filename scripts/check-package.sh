#!/usr/bin/env bash
# Builds the Debian package and tries it as a user gets it: its files are
# exactly the expected ones, lintian finds no error or warning (when it is
# installed), desktop entry, metainfo and manual pages validate, it installs
# with apt-get, both programs work from PATH, and `apt-get remove` takes away
# every file and every folder it brought.
#
# It installs into this machine's system, so it runs as root (CI does) and
# refuses when a vorlane package is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "check-package.sh: installs the package into the system; run it as root (CI does)" >&2
    exit 1
fi
if dpkg-query -W -f='${Status}' vorlane 2>/dev/null | grep -q ' installed$'; then
    echo "check-package.sh: a vorlane package is installed already; remove it first" >&2
    exit 1
fi

step() { echo "== $*"; }
passed=0 failed=0
# check WHAT COMMAND...: runs COMMAND; says FAILED and WHAT when it fails.
check() {
    local what=$1
    shift
    if "$@"; then
        ((++passed))
    else
        ((++failed))
        echo "FAILED: $what"
    fi
}

step "building the package"
started=$SECONDS
deb=$(./scripts/package.sh)
echo "$deb ($((SECONDS - started)) s)"

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT

step "its files"
# Everything in the package lies below /usr; the list names it below the prefix.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./||' >"$tmp/entries"
grep -v '/$' "$tmp/entries" | sed 's|^usr/||' | LC_ALL=C sort >"$tmp/files"
LC_ALL=C sort tests/install/installed-files.txt >"$tmp/expected"
check "the package's files are those of tests/install/installed-files.txt" \
    diff -u --label expected --label package "$tmp/expected" "$tmp/files"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depends_on() { [[ ", $depends," == *", $1 "* || ", $depends," == *", $1,"* ]]; }
for package in zip unzip libc6 libqt6widgets6 libxml2 libdeflate0 zlib1g libbz2-1.0 liblzma5 libzstd1; do
    check "Depends names $package" depends_on "$package"
done

if command -v lintian >/dev/null 2>&1; then
    step "lintian"
    # Errors and warnings fail the check; informational tags are shown only.
    check "lintian finds no error or warning" lintian --allow-root --fail-on error,warning "$deb"
else
    echo "lintian is not installed: the package is not linted (.ci/packages-package has it)"
fi

step "validating desktop entry, metainfo and manual pages"
dpkg-deb -x "$deb" "$tmp/root"
check "desktop-file-validate" desktop-file-validate "$tmp"/root/usr/share/applications/*.desktop
check "appstreamcli validate" appstreamcli validate --no-net "$tmp"/root/usr/share/metainfo/*.metainfo.xml
# Any warning of the formatter is printed; a page without any stays silent.
formats_silently() {
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
    echo -n "$warnings"
    [[ -z $warnings ]]
}
for page in "$tmp"/root/usr/share/man/man1/*.1.gz; do
    check "$(basename "$page") formats without warnings" formats_silently "$page"
done

# The folders that are there before, so that removal can be checked against them.
while IFS= read -r entry; do
    [[ $entry == */ && -d /$entry ]] && printf '/%s\n' "${entry%/}"
done <"$tmp/entries" >"$tmp/folders-before"

step "installing with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb"

step "running from PATH"
hash -r
on_path_in_usr_bin() { [[ $(command -v "$1") == "/usr/bin/$1" ]]; }
for program in vorlane vorlane-cli; do
    check "$program is /usr/bin/$program on PATH" on_path_in_usr_bin "$program"
done
quietly() { "$@" >/dev/null; }
# into FILE COMMAND...: COMMAND's output into FILE.
into() {
    local file=$1
    shift
    "$@" >"$file"
}
version=$(sed -n 's/^project(Vorlane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check "vorlane-cli --version" into "$tmp/cli-version" vorlane-cli --version
check "vorlane-cli --version names $version" grep -qx "vorlane-cli (Vorlane) $version" "$tmp/cli-version"
./examples/make-sample-kit.sh "$tmp/kit" >/dev/null
check "vorlane-cli list" into "$tmp/list" vorlane-cli list "$tmp/kit"
cat "$tmp/list"
check "vorlane-cli list offers Quillon.Charts" grep -q 'Quillon\.Charts$' "$tmp/list"
check "vorlane --help" into "$tmp/window-help" env QT_QPA_PLATFORM=offscreen timeout 60 vorlane --help
check "vorlane --help explains --engine" grep -q -- '--engine' "$tmp/window-help"
check "man finds vorlane-cli(1)" quietly man -w vorlane-cli
completion_is_one_file() { [[ $(readlink /usr/share/bash-completion/completions/vorlane) == vorlane-cli ]]; }
check "the window's completion is a link to the command line's" completion_is_one_file
check "the changelog is installed" test -s /usr/share/doc/vorlane/changelog.gz
check "the installed bash completion loads for both programs" \
    quietly bash -c 'source /usr/share/bash-completion/completions/vorlane-cli && complete -p vorlane-cli vorlane'

step "removing with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q vorlane
not_installed() { ! dpkg-query -W -f='${Status}' vorlane 2>/dev/null | grep -q ' installed$'; }
check "vorlane is no longer installed" not_installed
# Every file of the package is gone, and every folder that it brought.
nothing_left() {
    local file entry folder left=0
    while IFS= read -r file; do
        if [[ -e /usr/$file || -L /usr/$file ]]; then
            echo "/usr/$file is left"
            left=1
        fi
    done <"$tmp/files"
    while IFS= read -r entry; do
        [[ $entry == */ ]] || continue
        folder=/${entry%/}
        if [[ -d $folder ]] && ! grep -qxF -- "$folder" "$tmp/folders-before"; then
            echo "$folder is left"
            left=1
        fi
    done <"$tmp/entries"
    ((left == 0))
}
check "nothing of the package is left after removal" nothing_left

echo "Package checks in $((SECONDS - started)) s:"
echo "check-package: $passed passed, $failed failed"
((failed == 0))
