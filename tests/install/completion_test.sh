#!/usr/bin/env bash
# Tries the bash completion of vorlane-cli and vorlane as bash calls it: for
# each case it sets COMP_WORDS and COMP_CWORD, calls the completion function
# and compares COMPREPLY with what the user should be offered.
#
# usage: completion_test.sh COMPLETION_SCRIPT VORLANE_CLI MAKE_SAMPLE_KIT
set -uo pipefail

completion=$(realpath -- "$1") cli=$(realpath -- "$2") make_kit=$(realpath -- "$3")

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
kits=$tmp/kits
mkdir -p -- "$kits/other"
: >"$kits/notes.txt"
"$make_kit" "$kits/sample kit" >/dev/null || { echo "could not make the sample kit" >&2; exit 1; }
# A kit whose name looks like an option, reached from its parent folder.
cp -R -- "$kits/sample kit" "$kits/-dash kit"
cd -- "$kits" || exit 1
HOME=$tmp

# shellcheck source=/dev/null
source "$completion"

passed=0 failed=0

# check EXPECTED WORD...: completes the last WORD of the command line WORD...;
# EXPECTED is what COMPREPLY must hold, sorted and joined by "|".
check()
{
    local expected=$1 function actual
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    case ${COMP_WORDS[0]} in
        vorlane) function=_vorlane ;;
        *) function=_vorlane_cli ;;
    esac
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    actual=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
    if [[ $actual == "$expected" ]]; then
        ((++passed))
    else
        ((++failed))
        printf 'FAILED: %s\n  expected: %s\n  offered:  %s\n' "$*" "$expected" "$actual"
    fi
}

kit="$kits/sample kit"
all_ids='Quillon.Charts|Quillon.Help|Quillon.Reports|Quillon.Samples|Quillon.SpellChecker'
trim_options='--|--dry-run|--engine=|--help|--ids-from=|--json|--keep|--language=|--match=|--no-verify|--output=|--progress=|--quiet|--skip-unknown|--verbose|--version|--yes'

# Commands, and options before a command.
check 'check|clean|diff|help|list|plan|restore|trim'  "$cli" ''
check 'trim'                                          "$cli" t
check 'plan'                                          "$cli" --verbose p
check '--help|--language=|--quiet|--verbose|--version' "$cli" --
check ''                                              "$cli" nonsense

# "help COMMAND": the commands, once.
check 'check|clean|diff|list|plan|restore|trim'       "$cli" help ''
check 'restore'                                       "$cli" help r
check ''                                              "$cli" help trim ''

# Each command's own options.
check "$trim_options"                                 "$cli" trim --
check '--dry-run'                                     "$cli" restore "$kit" --d
check '--json'                                        "$cli" plan --j
check '--ids-from='                                   "$cli" plan "$kit" --i
check '--keep'                                        "$cli" trim "$kit" --k
check ''                                              "$cli" list "$kit" --k
check ''                                              "$cli" list --e
check '--engine='                                     "$cli" trim "$kit" --e

# The engine's value, given apart or after "=" (bash splits at "=").
check 'direct|tools'                                  "$cli" trim --engine ''
check 'direct'                                        "$cli" trim --engine d
check 'direct|tools'                                  "$cli" trim --engine =
check 'tools'                                         "$cli" trim --engine = t
check 'json'                                          "$cli" trim --progress ''
check 'json'                                          "$cli" trim --progress = j
check "$all_ids"                                      "$cli" plan --language de "$kit" ''

# Kits, as typed: plain, with an escaped blank, in quotes, after "--"; a
# file in the kit folder stands for the kit, so files are offered too.
check "$kits/-dash kit|$kits/notes.txt|$kits/other|$kits/sample kit"  "$cli" plan "$kits/"
check "$kits/notes.txt"                               "$cli" list "$kits/n"
check "$kit/updateSite.zip"                           "$cli" trim "$kit/upd"
check "$kit"                                          "$cli" trim "$kits/sample\\ k"
check "$kit"                                          "$cli" trim "\"$kits/sam"
check "$kits/other"                                   vorlane "$kits/o"
check '-dash kit'                                     "$cli" plan -- -d

# Ids that list offers, after the kit; those already given are left out.
check "$all_ids"                                      "$cli" plan "$kits/sample\\ kit" ''
check 'Quillon.Samples|Quillon.SpellChecker'          "$cli" trim "'$kit'" Quillon.S
check 'Quillon.Help|Quillon.Reports|Quillon.Samples'  "$cli" trim --engine tools "$kit" Quillon.Charts Quillon.SpellChecker ''
check 'Quillon.Charts'                                "$cli" plan --engine = direct -- "$kit/updateSite.zip" Quillon.C
check 'Quillon.Help'                                  "$cli" plan -- "$kit" Quillon.H
check 'Quillon.Charts'                                "$cli" plan '~/kits/sample\ kit' Quillon.C
check 'Quillon.Reports'                               "$cli" trim --yes -- '-dash kit' Quillon.R
check ''                                              "$cli" list "$kit" ''
check ''                                              "$cli" restore "$kit" ''
check ''                                              "$cli" plan "$kits/other" ''
check ''                                              "$cli" plan "$tmp/missing" ''

# A kit word is never run: its "$(...)" stays text.
check ''                                              "$cli" plan "\$(touch $tmp/ran)" ''
check ''                                              "$cli" plan "\`touch $tmp/ran\`" ''
if [[ -e $tmp/ran ]]; then
    ((++failed))
    echo "FAILED: completing after a kit word ran the command in it"
fi

# The window: its options, the engine's values, one kit at most.
check '--engine=|--help|--help-all|--language=|--verbose|--version' vorlane --
check "$kits/other"                                   vorlane --language de "$kits/o"
check 'direct|tools'                                  vorlane --engine ''
check "$kits/-dash kit|$kits/notes.txt|$kits/other|$kits/sample kit"  vorlane --engine = direct "$kits/"

# A selection file for --ids-from, apart or after "="; a pattern is free text.
check "$kits/notes.txt"                               "$cli" trim "$kit" --ids-from "$kits/no"
check "$kits/notes.txt"                               "$cli" plan "$kit" --ids-from = "$kits/no"
check ''                                              "$cli" plan "$kit" --match 'Quillon.'
check "$all_ids"                                      "$cli" plan --ids-from "$kits/notes.txt" "$kit" ''
check 'Quillon.Help'                                  "$cli" trim --match 'Q*' "$kit" Quillon.H
check ''                                              vorlane "$kit" ''

# The new commands: clean's options, diff's two kits, --output's folders.
check '--dry-run'                                     "$cli" clean "$kit" --d
check '--skip-unknown'                                "$cli" plan "$kit" --s
check "$kits/other"                                   "$cli" diff "$kit" "$kits/o"
check ''                                              "$cli" diff "$kit" "$kit" ''
check "$kits/other"                                   "$cli" trim "$kit" --output "$kits/o"
check "$kits/other"                                   "$cli" trim "$kit" --output = "$kits/o"
check ''                                              "$cli" trim "$kit" --output "$kits/no"
check "$all_ids"                                      "$cli" trim --output "$kits/other" "$kit" ''

echo "$passed passed, $failed failed"
((failed == 0))
