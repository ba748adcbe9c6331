#!/usr/bin/env bash
# Builds the Debian package and tries it as a user gets it: its files are
# exactly the expected ones, desktop entry, metainfo and manual pages
# validate, it installs with apt-get, both programs work from PATH, and
# `apt-get remove` takes away every file and every folder it brought.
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
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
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
diff -u --label expected --label package "$tmp/expected" "$tmp/files" || fail "the package's files differ from tests/install/installed-files.txt"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in zip unzip libc6 libqt6widgets6 libxml2 libzip4; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package"
done

step "validating desktop entry, metainfo and manual pages"
dpkg-deb -x "$deb" "$tmp/root"
desktop-file-validate "$tmp"/root/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$tmp"/root/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
for page in "$tmp"/root/usr/share/man/man1/*.1.gz; do
    # Any warning of the formatter is printed; a page without any stays silent.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done

# The folders that are there before, so that removal can be checked against them.
while IFS= read -r entry; do
    [[ $entry == */ && -d /$entry ]] && printf '/%s\n' "${entry%/}"
done <"$tmp/entries" >"$tmp/folders-before"

step "installing with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb"

step "running from PATH"
hash -r
for program in vorlane vorlane-cli; do
    [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not /usr/bin/$program on PATH"
done
vorlane-cli --help >/dev/null || fail "vorlane-cli --help"
./examples/make-sample-kit.sh "$tmp/kit" >/dev/null
vorlane-cli list "$tmp/kit" | tee "$tmp/list"
grep -q 'Quillon\.Charts$' "$tmp/list" || fail "vorlane-cli list does not offer Quillon.Charts"
man -w vorlane-cli >/dev/null || fail "man does not find vorlane-cli(1)"
bash -c 'source /usr/share/bash-completion/completions/vorlane-cli && complete -p vorlane-cli vorlane' >/dev/null ||
    fail "the installed bash completion does not load"

step "removing with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q vorlane
if dpkg-query -W -f='${Status}' vorlane 2>/dev/null | grep -q ' installed$'; then
    fail "vorlane is still installed"
fi
while IFS= read -r file; do
    [[ ! -e /usr/$file && ! -L /usr/$file ]] || fail "/usr/$file is left after removal"
done <"$tmp/files"
while IFS= read -r entry; do
    folder=/${entry%/}
    [[ $entry == */ ]] || continue
    if [[ -d $folder ]] && ! grep -qxF -- "$folder" "$tmp/folders-before"; then
        fail "$folder is left after removal"
    fi
done <"$tmp/entries"

if ((failed)); then
    exit 1
fi
echo "The package builds, validates, installs, runs from PATH and removes cleanly ($((SECONDS - started)) s)."
