/*
 * Lists what lies below a folder and runs test work as an ordinary user, so that permissions take
 * effect even when the tests run as root. For the latter, the tree first changes owner, then a
 * child process drops its rights, does the work and reports through its exit status.
 */
#include "tree_helpers.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

constexpr uid_t kUser = 65534;
constexpr gid_t kGroup = 65534;

template <typename Keep>
std::set<std::string> EntriesBelow(const fs::path& root, Keep keep)
{
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // The status of the link itself is asked for, so a link to a folder counts as a file.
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

bool CanMakeForeignEntries() { return ::geteuid() == 0; }

std::optional<bool> RunAsUser(const fs::path& tree, const std::function<bool()>& work,
                              const std::vector<fs::path>& keptByRoot)
{
    // Here the work runs in this process, so its changes to variables remain; those made in the
    // child are lost.
    if (::geteuid() != 0)
        return work();
    const auto kept = [&](const fs::path& path) {
        // Paths are compared as written, so kept entries must be spelled as the walk gives them,
        // starting with tree.
        return std::find(keptByRoot.begin(), keptByRoot.end(), path) != keptByRoot.end();
    };
    // Handed over with the folders open, so the walk can get in.
    ::lchown(tree.c_str(), kUser, kGroup);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
        if (kept(entry.path()))
            ::lchown(entry.path().c_str(), 0, 0);
        else
            ::lchown(entry.path().c_str(), kUser, kGroup);
    }
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // The user id goes last, because without root's rights the groups could no longer be
        // changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kGroup) != 0 || ::setuid(kUser) != 0)
            ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    // Status 0 means true and 1 false. Status 2, or death by a signal, means there is no answer.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

fs::perms PermissionsOf(const fs::path& path)
{
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

} // namespace vorlane::test
