#include "sys/directory_ops.h"

#include "sys/name_match.h"
#include "sys/open_folder.h"
#include "sys/system_path.h"
#include "sys/temp_area.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace vorlane {
namespace {

bool IsDotName(const std::string& name) { return !name.empty() && name.front() == '.'; }

bool IsMissing(int errorCode) { return errorCode == ENOENT; }

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder path of a walk with exactly one trailing separator, for building
// the paths of its entries.
std::string WalkBase(const std::string& systemPath)
{
    std::string base = WithoutTrailingSeparators(systemPath);
    if (base.back() != '/')
        base += '/';
    return base;
}

// A file goes when the selector selects its own name or the name of a folder
// above it (below the root).
void DeleteSelected(OpenFolder& folder, const std::string& base, const NameSelector& selects, bool selected,
                    FileDeletion& outcome)
{
    std::vector<FolderEntry> entries;
    if (!folder.ReadEntries(entries)) {
        outcome.failed.push_back(base);
        outcome.ok = false;
    }
    for (const FolderEntry& entry : entries) {
        const std::string path = base + entry.name;
        if (entry.isFolder) {
            if (IsDotName(entry.name))
                continue;
            SystemResult<OpenFolder> child = folder.OpenChild(entry.name);
            if (!child) {
                outcome.failed.push_back(path);
                outcome.ok = false;
                continue;
            }
            DeleteSelected(*child, path + '/', selects, selected || selects(entry.name), outcome);
        } else if (selected || selects(entry.name)) {
            if (folder.Remove(entry.name, false)) {
                ++outcome.deletedFiles;
            } else {
                outcome.failed.push_back(path);
                outcome.ok = false;
            }
        }
    }
}

// Empties folder; false when something in it remains.
[[nodiscard]] bool RemoveEverythingIn(OpenFolder& folder, DotFolders dotFolders)
{
    std::vector<FolderEntry> entries;
    bool ok = folder.ReadEntries(entries);
    // A private folder's mark goes last, and only once all else went: a
    // folder emptied in part is still known as ours, and the next sweep
    // goes on with it.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const FolderEntry& entry) { return entry.name != kPrivateFolderMark; });
    for (const FolderEntry& entry : entries) {
        if (entry.name == kPrivateFolderMark && !ok)
            break;
        if (entry.isFolder) {
            if (IsDotName(entry.name) && dotFolders == DotFolders::Skip) {
                ok = false;
                continue;
            }
            SystemResult<OpenFolder> child = folder.OpenChild(entry.name);
            if (!child) {
                ok = false;
                continue;
            }
            const bool emptied = RemoveEverythingIn(*child, dotFolders);
            child.reset();
            ok = emptied && folder.Remove(entry.name, true) && ok;
        } else {
            ok = folder.Remove(entry.name, false) && ok;
        }
    }
    return ok;
}

} // namespace

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern)
{
    return NameMatchesPattern(WideToNarrow(name), WideToNarrow(pattern));
}

bool CreateDirectoryPath(const NarrowString& path)
{
    const std::optional<std::string> systemPath = ToSystemPath(path);
    if (!systemPath)
        return false;
    const std::size_t last = systemPath->rfind('/');
    if (last == std::string::npos)
        return true;
    const std::string folder = systemPath->substr(0, last + 1);
    if (IsFolder(folder))
        return true;
    // Outermost first; a folder that is there already is simply passed.
    for (std::size_t end = systemPath->find('/', 1); end != std::string::npos && end <= last;
         end = systemPath->find('/', end + 1)) {
        const std::string step = systemPath->substr(0, end);
        if (step.back() != '/')
            ::mkdir(step.c_str(), 0777);
    }
    return IsFolder(folder);
}

bool RemoveDirectoryTree(const NarrowString& folder, DotFolders dotFolders)
{
    const std::optional<std::string> systemPath = ToSystemPath(folder);
    if (!systemPath)
        return false;
    const std::string path = WithoutTrailingSeparators(*systemPath);
    SystemResult<OpenFolder> root = OpenFolder::Open(path);
    if (!root)
        return IsMissing(root.errorCode());
    const bool emptied = RemoveEverythingIn(*root, dotFolders);
    root.reset();
    return ::rmdir(path.c_str()) == 0 && emptied;
}

FileDeletion DeleteSelectedFiles(const NarrowString& root, const NameSelector& selects)
{
    FileDeletion outcome;
    const std::optional<std::string> systemPath = ToSystemPath(root);
    SystemResult<OpenFolder> folder =
        systemPath ? OpenFolder::Open(WithoutTrailingSeparators(*systemPath)) : SystemError{EINVAL};
    if (!folder) {
        outcome.ok = false;
        outcome.failed.push_back(root);
        return outcome;
    }
    DeleteSelected(*folder, WalkBase(*systemPath), selects, false, outcome);
    return outcome;
}

} // namespace vorlane
