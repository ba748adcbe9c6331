#!/usr/bin/env bash
# Builds the two Debian packages and tries them as a user gets them: their
# files are exactly the expected ones, lintian finds no error, no warning and
# no missing hardening (when it is installed), desktop entry, metainfo and
# manual pages validate. Then vorlane-cli is installed alone and works where
# no Qt library can be loaded, linking none; then the window is installed
# beside it and both programs work from PATH; `apt-get remove` takes away
# every file and every folder they brought.
#
# It installs into this machine's system, so it runs as root (CI does) and
# refuses when a vorlane package is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "check-package.sh: installs the packages into the system; run it as root (CI does)" >&2
    exit 1
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' installed$'; }
for package in vorlane vorlane-cli; do
    if installed "$package"; then
        echo "check-package.sh: the $package package is installed already; remove it first" >&2
        exit 1
    fi
done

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
quietly() { "$@" >/dev/null; }
# into FILE COMMAND...: COMMAND's output into FILE.
into() {
    local file=$1
    shift
    "$@" >"$file"
}
# none_of PATTERN FILE: no line of FILE matches PATTERN; the ones that do are shown.
none_of() { ! grep -i -- "$1" "$2"; }

step "building the packages"
started=$SECONDS
mapfile -t debs < <(./scripts/package.sh)
if [ "${#debs[@]}" -ne 2 ]; then
    echo "check-package.sh: package.sh gave no two packages" >&2
    exit 1
fi
cli_deb=${debs[0]} gui_deb=${debs[1]}
printf '%s\n' "${debs[@]}"
echo "($((SECONDS - started)) s)"

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
version=$(sed -n 's/^project(Vorlane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

step "their files and dependencies"
# Everything in the packages lies below /usr; the lists name it below the prefix.
files_of() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed -e 's|^\./||' | grep -v '/$' | sed 's|^usr/||' | LC_ALL=C sort; }
files_of "$cli_deb" >"$tmp/cli-files"
files_of "$gui_deb" >"$tmp/gui-files"
LC_ALL=C sort tests/install/vorlane-cli-files.txt >"$tmp/cli-expected"
LC_ALL=C sort tests/install/installed-files.txt | LC_ALL=C comm -23 - "$tmp/cli-expected" >"$tmp/gui-expected"
check "vorlane-cli's files are those of tests/install/vorlane-cli-files.txt" \
    diff -u --label expected --label package "$tmp/cli-expected" "$tmp/cli-files"
check "vorlane's files are the others of tests/install/installed-files.txt" \
    diff -u --label expected --label package "$tmp/gui-expected" "$tmp/gui-files"
cat "$tmp/cli-files" "$tmp/gui-files" >"$tmp/files"
{
    dpkg-deb --fsys-tarfile "$cli_deb" | tar -t
    dpkg-deb --fsys-tarfile "$gui_deb" | tar -t
} | sed -e 's|^\./||' | LC_ALL=C sort -u >"$tmp/entries"

cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
echo "vorlane-cli Depends: $cli_depends"
echo "vorlane Depends: $gui_depends"
# depends_on DEPENDS PACKAGE: the Depends field names PACKAGE.
depends_on() { [[ ", $1," == *", $2 "* || ", $1," == *", $2,"* ]]; }
for package in zip unzip libc6 libxml2 libdeflate0 zlib1g; do
    check "vorlane-cli depends on $package" depends_on "$cli_depends" "$package"
done
check "vorlane-cli depends on no Qt package" none_of qt <(echo "$cli_depends")
check "vorlane depends on libqt6widgets6" depends_on "$gui_depends" libqt6widgets6
check "vorlane depends on vorlane-cli $version exactly" depends_on "$gui_depends" "vorlane-cli (= $version)"

if command -v lintian >/dev/null 2>&1; then
    step "lintian"
    for deb in "$cli_deb" "$gui_deb"; do
        # Errors and warnings fail the check; informational tags are shown, and
        # missing hardening fails it too.
        check "lintian finds no error or warning in $(basename "$deb")" \
            into "$tmp/lintian" lintian --allow-root --display-info --fail-on error,warning "$deb"
        cat "$tmp/lintian"
        check "lintian finds all hardening in $(basename "$deb")" none_of 'hardening-' "$tmp/lintian"
    done
else
    echo "lintian is not installed: the packages are not linted (.ci/packages-package has it)"
fi

step "validating desktop entry, metainfo and manual pages"
dpkg-deb -x "$cli_deb" "$tmp/root"
dpkg-deb -x "$gui_deb" "$tmp/root"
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
./examples/make-sample-kit.sh "$tmp/kit" >/dev/null
hash -r
on_path_in_usr_bin() { [[ $(command -v "$1") == "/usr/bin/$1" ]]; }
not_installed() { ! installed "$1"; }

step "installing vorlane-cli alone with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$cli_deb"
hash -r
check "vorlane-cli is /usr/bin/vorlane-cli on PATH" on_path_in_usr_bin vorlane-cli
check "the window is not installed with it" not_installed vorlane
check "ldd: /usr/bin/vorlane-cli links no Qt library" none_of qt <(ldd /usr/bin/vorlane-cli)
# Everything vorlane-cli brings in, down to the last dependency: nothing of Qt.
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances vorlane-cli >"$tmp/closure"
check "nothing vorlane-cli depends on, however indirectly, is Qt" none_of 'qt6\|libqt' "$tmp/closure"
check "vorlane-cli --version" into "$tmp/cli-version" vorlane-cli --version
check "vorlane-cli --version names $version" grep -qx "vorlane-cli (Vorlane) $version" "$tmp/cli-version"
check "vorlane-cli list" into "$tmp/list" vorlane-cli list "$tmp/kit"
cat "$tmp/list"
check "vorlane-cli list offers Quillon.Charts" grep -q 'Quillon\.Charts$' "$tmp/list"
check "man finds vorlane-cli(1)" quietly man -w vorlane-cli
check "vorlane-cli's changelog is installed" test -s /usr/share/doc/vorlane-cli/changelog.gz

# A system without Qt: in a mount namespace of its own, every Qt library
# file reads as empty, so none can be loaded; vorlane-cli works all the same.
without_qt() {
    unshare --mount bash -euc '
        for library in /usr/lib/*/libQt6*.so*; do
            if [[ -f $library && ! -L $library ]]; then
                mount --bind /dev/null "$library"
            fi
        done
        "$@"' bash "$@"
}
# The control: the loader finds nothing in a hidden library.
qt_hidden() { ! without_qt bash -c 'for library in /usr/lib/*/libQt6Core.so.*; do [[ -s $library ]] && exit 0; done; exit 1'; }
if unshare --mount true 2>/dev/null; then
    check "no Qt library can be read in the namespace" qt_hidden
    check "vorlane-cli list where no Qt library can be loaded" \
        into "$tmp/list-without-qt" without_qt vorlane-cli list "$tmp/kit"
    check "... lists as it does with them" cmp -s "$tmp/list" "$tmp/list-without-qt"
    check "vorlane-cli trim --dry-run where no Qt library can be loaded" \
        quietly without_qt vorlane-cli trim "$tmp/kit" Quillon.Help --dry-run
else
    echo "this system makes no mount namespaces: vorlane-cli is not run without Qt (ldd checked it)"
fi

step "installing the window beside it with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$gui_deb"
hash -r
for program in vorlane vorlane-cli; do
    check "$program is /usr/bin/$program on PATH" on_path_in_usr_bin "$program"
done
check "vorlane --version" into "$tmp/window-version" env QT_QPA_PLATFORM=offscreen timeout 60 vorlane --version
check "vorlane --version names $version" grep -qx "vorlane (Vorlane) $version" "$tmp/window-version"
check "vorlane --help" into "$tmp/window-help" env QT_QPA_PLATFORM=offscreen timeout 60 vorlane --help
check "vorlane --help explains --engine" grep -q -- '--engine' "$tmp/window-help"
check "man finds vorlane(1)" quietly man -w vorlane
completion_is_one_file() { [[ $(readlink /usr/share/bash-completion/completions/vorlane) == vorlane-cli ]]; }
check "the window's completion is a link to the command line's" completion_is_one_file
check "the window's changelog is installed" test -s /usr/share/doc/vorlane/changelog.gz
check "the installed bash completion loads for both programs" \
    quietly bash -c 'source /usr/share/bash-completion/completions/vorlane-cli && complete -p vorlane-cli vorlane'

step "removing with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q vorlane vorlane-cli
for package in vorlane vorlane-cli; do
    check "$package is no longer installed" not_installed "$package"
done
# Every file of the packages is gone, and every folder that they brought.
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
check "nothing of the packages is left after removal" nothing_left

echo "Package checks in $((SECONDS - started)) s:"
echo "check-package: $passed passed, $failed failed"
((failed == 0))
