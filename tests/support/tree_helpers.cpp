#include "support/tree_helpers.h"

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

template <typename Keep>
std::set<std::string> EntriesBelow(const fs::path& root, Keep keep)
{
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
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

} // namespace vorlane::test
