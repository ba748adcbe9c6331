#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace vorlane::test {

// Every entry below root that is not a folder (files and links), as paths
// relative to root; links are never followed.
std::set<std::string> FilesBelow(const std::filesystem::path& root);
// Every real folder below root, relative to root.
std::set<std::string> FoldersBelow(const std::filesystem::path& root);

std::filesystem::perms PermissionsOf(const std::filesystem::path& path);

// Every entry below a folder (links not followed): type, permission bits and
// bytes (or link target), so two snapshots differ when anything changed.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::filesystem::path& folder);

// Every entry below folder by its relative path: a file's bytes, "<folder>"
// for a folder; for a check that reads what a file holds.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);

} // namespace vorlane::test
