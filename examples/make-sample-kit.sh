#!/usr/bin/env bash
# Builds the sample install kit into DEST from the text sources in
# examples/sample-kit: DEST/updateSite.zip and DEST/deploy/.
#
# In the sources, a folder whose name ends in ".jar" becomes a jar (a zip) of
# that name; every other file and folder of updateSite/ goes into the archive
# as it is, so plugins/com.example.product.help_4.2.0/ stays an unpacked plugin.
set -euo pipefail

usage() {
    echo "usage: $0 DEST   (DEST must not exist or be an empty folder)" >&2
    exit 2
}

[ "$#" -eq 1 ] || usage
dest="$1"
[ -n "$dest" ] || usage

sources="$(cd "$(dirname "$0")" && pwd)/sample-kit"

if ! command -v zip >/dev/null 2>&1; then
    echo "$0: the zip tool is needed (Debian: apt-get install zip)" >&2
    exit 1
fi
if [ -e "$dest" ] && [ -n "$(ls -A -- "$dest")" ]; then
    echo "$0: $dest exists and is not empty; choose a new folder" >&2
    exit 1
fi

mkdir -p -- "$dest"
dest="$(cd -- "$dest" && pwd)"

staging="$(mktemp -d)"
trap 'rm -rf -- "$staging"' EXIT

cp -R -- "$sources/updateSite" "$staging/site"

# Packs the content of the current folder into the zip file $1, in name
# order, so that every build of the kit lists its entries alike.
pack_current_folder() {
    find . -mindepth 1 | LC_ALL=C sort | sed 's|^\./||' | zip -q -X -@ "$1"
}

# The jars sit directly in features/ and plugins/.
for folder in "$staging/site/features" "$staging/site/plugins"; do
    for jar in "$folder"/*.jar; do
        [ -d "$jar" ] || continue
        (cd -- "$jar" && pack_current_folder "$jar.packed")
        rm -rf -- "$jar"
        mv -- "$jar.packed" "$jar"
    done
done

(cd -- "$staging/site" && pack_current_folder "$dest/updateSite.zip")
cp -R -- "$sources/deploy" "$dest/deploy"

echo "Sample kit made in $dest"
