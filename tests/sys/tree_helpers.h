#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorlane::test {

// Every entry below root that is not a folder (files and links), as paths
// relative to root; links are never followed.
std::set<std::string> FilesBelow(const std::filesystem::path& root);
// Every real folder below root, relative to root.
std::set<std::string> FoldersBelow(const std::filesystem::path& root);

// Runs work in a child process as an ordinary user when we are root, so that
// permissions hold as they do for a user (root ignores read-only folders).
// The tree is handed to that user first, except the entries in keptByRoot
// (themselves, not what they hold), which are root's, so that the work
// cannot change them. Gives work's
// result, or none when the child could not run it.
std::optional<bool> RunAsUser(const std::filesystem::path& tree, const std::function<bool()>& work,
                              const std::vector<std::filesystem::path>& keptByRoot = {});

// True when we can make entries that the work cannot change (we are root).
bool CanMakeForeignEntries();

std::filesystem::perms PermissionsOf(const std::filesystem::path& path);

} // namespace vorlane::test
