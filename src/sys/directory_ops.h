#pragma once

#include "sys/strings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlane {

// Wildcard rules of the folder search, without regard to case: "*.*" matches
// every name; a prefix followed by "*.*" matches every name beginning with it.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern);

// Makes sure the folders named by path up to its last separator exist.
// True when they do afterwards.
bool CreateDirectoryPath(const WideString& path);

// Folders whose names begin with "." are skipped by every walk; Include
// removes them too (for trees that the program made itself).
enum class DotFolders { Skip, Include };

// Removes a folder with everything below it, read-only files and folders
// included; links are removed as links. True when the folder is gone.
bool RemoveDirectoryTree(const WideString& folder, DotFolders dotFolders = DotFolders::Skip);

// Deletes every file directly in folder that the pattern selects, and every
// file below each selected subfolder. True when every selected file directly
// in the folder was deleted.
bool DeleteMatchingFiles(const WideString& folder, const WideString& pattern);

// Appends every folder below folder, in pre-order (dot rule applied).
bool FindSubdirectories(const WideString& folder, std::vector<WideString>& list);

struct PrefixDeletion {
    bool ok = true;                 // every selected file was deleted
    std::uint64_t deletedFiles = 0;
    std::vector<WideString> failed; // files that could not be deleted
};

// One walk of the tree with the effect of DeleteMatchingFiles(prefix + "*.*")
// in the root and in every folder below it, for every prefix.
PrefixDeletion DeleteMatchingPrefixes(const WideString& root, const std::vector<WideString>& prefixes);

// True when a file at this relative path ("a/b/c.jar") would be deleted by
// DeleteMatchingPrefixes: some component matches a prefix and no folder on
// the way begins with ".".
bool IsSelectedForDeletion(std::u16string_view relativePath, const std::vector<WideString>& prefixes);

} // namespace vorlane
