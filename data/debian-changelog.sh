#!/usr/bin/env bash
# Prints the Debian changelog of the package, made from CHANGELOG.md: one
# entry for each released section ("## [1.1] - 2026-12-21"), newest first,
# its items under their headings ("### Added" becomes "[ Added ]"), wrapped
# to fit in 80 columns. The "Unreleased" section is not part of any package.
#
# usage: debian-changelog.sh CHANGELOG.md "NAME <EMAIL>"
set -euo pipefail
changelog=$1 maintainer=$2

version= date= item=
# Ends the item being collected: "  * text", continued on lines of four blanks.
flush_item() {
    [[ -n $item ]] || return 0
    printf '%s\n' "$item" | fold -s -w 74 | sed -e 's/ *$//' -e '1s/^/  * /' -e '2,$s/^/    /'
    item=
}
# Ends the entry of the version being collected.
flush_entry() {
    flush_item
    [[ -n $version ]] || return 0
    printf '\n -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$date 12:00")"
    version=
}

first=1
while IFS= read -r line || [[ -n $line ]]; do
    if [[ $line =~ ^##\ \[([0-9][0-9A-Za-z.+~-]*)\]\ -\ ([0-9]{4}-[0-9]{2}-[0-9]{2}) ]]; then
        flush_entry
        version=${BASH_REMATCH[1]} date=${BASH_REMATCH[2]}
        ((first)) || echo
        first=0
        printf 'vorlane (%s) unstable; urgency=medium\n' "$version"
    elif [[ $line == '## '* ]]; then
        flush_entry # an unreleased or undated section: not in the package
    elif [[ -z $version ]]; then
        continue
    elif [[ $line =~ ^###\ (.*) ]]; then
        flush_item
        printf '\n  [ %s ]\n' "${BASH_REMATCH[1]}"
    elif [[ $line =~ ^-\ (.*) ]]; then
        flush_item
        item=${BASH_REMATCH[1]}
    elif [[ -n $item && $line =~ ^\ +(.*) ]]; then
        item+=" ${BASH_REMATCH[1]}"
    else
        flush_item
    fi
done <"$changelog"
flush_entry
if ((first)); then
    echo "debian-changelog.sh: $changelog has no released section (## [VERSION] - YYYY-MM-DD)" >&2
    exit 1
fi
