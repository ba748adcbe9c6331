#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace vorlane::test {

// Every entry below root that is not a folder (files and links), as paths
// relative to root; links are never followed.
std::set<std::string> FilesBelow(const std::filesystem::path& root);
// Every real folder below root, relative to root.
std::set<std::string> FoldersBelow(const std::filesystem::path& root);

std::filesystem::perms PermissionsOf(const std::filesystem::path& path);

} // namespace vorlane::test
