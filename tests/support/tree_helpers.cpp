/*
 * Turns a folder tree into sorted sets or maps of relative paths, so that a test can compare trees
 * whatever order the disk lists them in. FilesBelow and FoldersBelow share one walk and differ
 * only in the predicate they pass. The two snapshots walk by themselves and also record content.
 */
#include "support/tree_helpers.h"

#include "support/temp_dir.h"

#include <sys/stat.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

template <typename Keep>
std::set<std::string> EntriesBelow(const fs::path& root, Keep keep)
{
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // symlink_status looks at the link itself, so a link to a folder counts as a file here.
        // lexically_relative works on the path's text alone and keeps the link's own name.
        if (keep(entry.symlink_status()))
            found.insert(entry.path().lexically_relative(root).string());
    }
    return found;
}

} // namespace

std::set<std::string> FilesBelow(const fs::path& root)
{
    return EntriesBelow(root, [](const fs::file_status& s) { return !fs::is_directory(s); });
}

std::set<std::string> FoldersBelow(const fs::path& root)
{
    return EntriesBelow(root, [](const fs::file_status& s) { return fs::is_directory(s); });
}

fs::perms PermissionsOf(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::mask; }

TreeSnapshot SnapshotTree(const fs::path& folder)
{
    TreeSnapshot snapshot;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            throw std::runtime_error("cannot stat " + path.string());
        // The mode is in decimal and includes the type bits: a 0644 file holding "hi" becomes
        // "33188:file:hi". Types without a branch below, such as pipes, keep the mode alone and
        // are not opened.
        std::string description = std::to_string(info.st_mode) + ":";
        if (S_ISLNK(info.st_mode))
            description += "link:" + fs::read_symlink(path).string();
        else if (S_ISREG(info.st_mode))
            description += "file:" + ReadFile(path);
        else if (S_ISDIR(info.st_mode))
            description += "folder";
        snapshot[fs::relative(path, folder).string()] = description;
    }
    return snapshot;
}

std::map<std::string, std::string> FolderSnapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        // Both calls follow links, unlike SnapshotTree: a link to a file yields the target's
        // bytes.
        files[relative] = entry.is_directory() ? std::string("<folder>") : ReadFile(entry.path());
    }
    return files;
}

} // namespace vorlane::test
