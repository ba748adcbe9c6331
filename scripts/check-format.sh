#!/usr/bin/env bash
# Checks that C++ sources are formatted as .clang-format says, changing nothing.
#
#   scripts/check-format.sh          every tracked .cpp and .h file
#   scripts/check-format.sh BASE     the .cpp and .h files changed against the git revision BASE
#                                    (committed since, or changed in the working tree, or new)
#
# Prints each place that would change and fails when there is one. CLANG_FORMAT
# names another clang-format to run.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
patterns=('*.cpp' '*.h')

if (($# > 0)); then
    mapfile -t files < <({
        git diff --name-only --diff-filter=d "$1" -- "${patterns[@]}"
        git ls-files --others --exclude-standard -- "${patterns[@]}"
    } | sort -u)
else
    mapfile -t files < <(git ls-files -- "${patterns[@]}")
fi

if ((${#files[@]} == 0)); then
    echo "check-format: no C++ file to check"
    exit 0
fi
"$clang_format" --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} file(s) formatted as .clang-format says"
