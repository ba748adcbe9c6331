#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that it holds exactly the
# files of EXPECTED_LIST (paths below the prefix, sorted), nothing from the
# tests or benchmarks, with the programs executable and every other file not,
# the icon sizes as named, and the manual pages readable.
#
# usage: installed_tree_test.sh CMAKE BUILD_DIR EXPECTED_LIST
set -euo pipefail

cmake=$1 build=$2 expected=$3

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
prefix=$tmp/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" || {
    cat "$tmp/install.log"
    exit 1
}

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

(cd -- "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/installed"
LC_ALL=C sort -- "$expected" >"$tmp/expected"
if ! diff -u --label expected --label installed "$tmp/expected" "$tmp/installed"; then
    fail "the installed files differ from $expected"
fi

while IFS= read -r file; do
    path=$prefix/$file
    [[ -e $path ]] || continue
    case $file in
        bin/*)
            [[ -x $path ]] || fail "$file is not executable"
            ;;
        *)
            [[ ! -x $path ]] || fail "$file is executable"
            ;;
    esac
    case $file in
        *.png)
            size=${file#share/icons/hicolor/}
            size=${size%%/*}
            width=$(od -An -tu1 -j16 -N8 -- "$path" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
            [[ $width == "$size" ]] || fail "$file is $width pixels"
            ;;
        *.1.gz)
            gzip -t -- "$path" || fail "$file is not a whole gzip file"
            zcat -- "$path" | grep -q '^\.TH ' || fail "$file has no .TH line"
            ;;
    esac
done <"$tmp/installed"

"$prefix/bin/vorlane-cli" --help >/dev/null || fail "the installed vorlane-cli --help failed"

if ((failed)); then
    exit 1
fi
echo "$(wc -l <"$tmp/installed") files installed as expected"
