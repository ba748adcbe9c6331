#pragma once

#include "sys/strings.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vorlane {

// Every walk here reads folders itself and never follows a symbolic link: a
// link is an entry that is not a folder and is removed as a link. A folder
// given as the start of a walk is not followed either when it is a link.
// Read-only folders are made writable for as long as the walk needs it.

// Wildcard rules of the folder search, without regard to case (A-Z only):
// "*.*" matches every name; a prefix followed by "*.*" matches every name
// beginning with it; any other pattern matches the name equal to it.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern);

// Makes sure the folders named by path up to its last separator exist,
// outermost first; the text after it is a file name and is not created.
// True when they do afterwards (a text without separator names none: true).
[[nodiscard]] bool CreateDirectoryPath(const NarrowString& path);

// Folders whose names begin with "." are skipped by every walk; Include
// removes them too (for trees that the program made itself).
enum class DotFolders { Skip, Include };

// Removes a folder with everything below it, read-only files and folders
// included; links are removed as links. True when the folder is gone (or was
// never there); false when something remains or path is a file or a link.
[[nodiscard]] bool RemoveDirectoryTree(const NarrowString& folder, DotFolders dotFolders = DotFolders::Skip);

struct FileDeletion {
    bool ok = true; // every selected file was deleted
    std::uint64_t deletedFiles = 0;
    std::vector<NarrowString> failed; // files that could not be deleted, folders that could not be read
};

// Says whether the walk selects a file or a folder by its name: the bytes the
// file system holds, UTF-8 or not.
using NameSelector = std::function<bool(std::string_view name)>;

// One walk of the tree below root that deletes every file the selector
// selects and every file below a folder it selects; folders stay. Folders
// whose names begin with "." are neither selected nor entered. Every failure
// counts here, and a missing root is one.
FileDeletion DeleteSelectedFiles(const NarrowString& root, const NameSelector& selects);

} // namespace vorlane
