/*
 * Walks folder trees through open folder objects, reaching each child by name from its parent.
 * Deletion matches the pattern at the top level only and then empties the selected subfolders,
 * while the search gathers paths recursively. Both treat a root that does not exist as success. A
 * failure on one entry does not stop the walk over its siblings.
 */
#include "support/reference_walks.h"

#include "sys/name_match.h"
#include "sys/open_folder.h"
#include "sys/system_path.h"

#include <cerrno>
#include <optional>
#include <string>

namespace vorlane::test {
namespace {

bool IsDotName(const std::string& name) { return !name.empty() && name.front() == '.'; }

// Deletes every file below folder, dot rule applied, as far as it can: what
// remains below a selected folder does not count against the caller.
void DeleteEverythingBelow(OpenFolder& folder)
{
    // The names are gathered before the loop, so removing files does not disturb the listing being
    // walked.
    std::vector<FolderEntry> entries;
    static_cast<void>(folder.ReadEntries(entries));
    for (const FolderEntry& entry : entries) {
        // The dot rule covers folders only: a file named ".x" is removed.
        if (!entry.isFolder) {
            static_cast<void>(folder.Remove(entry.name, false));
        } else if (!IsDotName(entry.name)) {
            if (SystemResult<OpenFolder> child = folder.OpenChild(entry.name))
                DeleteEverythingBelow(*child);
        }
    }
}

bool ListFolders(OpenFolder& folder, const std::string& base, std::vector<NarrowString>& list)
{
    std::vector<FolderEntry> entries;
    bool ok = folder.ReadEntries(entries);
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder || IsDotName(entry.name))
            continue;
        const std::string path = base + entry.name;
        // Adding the path before descending gives pre-order, and keeps a folder in the list even
        // when it cannot be opened.
        list.push_back(path);
        SystemResult<OpenFolder> child = folder.OpenChild(entry.name);
        // ok comes last so that an earlier failure does not skip this descent.
        ok = child && ListFolders(*child, path + '/', list) && ok;
    }
    return ok;
}

} // namespace

bool DeleteMatchingFiles(const NarrowString& folder, const WideString& pattern)
{
    const std::optional<std::string> systemPath = ToSystemPath(folder);
    if (!systemPath)
        return false;
    const std::string narrowPattern = WideToNarrow(pattern);
    SystemResult<OpenFolder> root = OpenFolder::Open(WithoutTrailingSeparators(*systemPath));
    if (!root)
        return root.errorCode() == ENOENT;
    std::vector<FolderEntry> entries;
    bool ok = root->ReadEntries(entries);
    for (const FolderEntry& entry : entries) {
        if (!NameMatchesPattern(entry.name, narrowPattern))
            continue;
        if (!entry.isFolder) {
            // Remove runs before ok is tested, so files after a failed one are still tried.
            ok = root->Remove(entry.name, false) && ok;
        } else if (!IsDotName(entry.name)) {
            // A selected subfolder that cannot be opened leaves the result unchanged.
            if (SystemResult<OpenFolder> child = root->OpenChild(entry.name))
                DeleteEverythingBelow(*child);
        }
    }
    return ok;
}

bool FindSubdirectories(const NarrowString& folder, std::vector<NarrowString>& list)
{
    const std::optional<std::string> systemPath = ToSystemPath(folder);
    if (!systemPath)
        return false;
    SystemResult<OpenFolder> root = OpenFolder::Open(WithoutTrailingSeparators(*systemPath));
    if (!root)
        return root.errorCode() == ENOENT;
    std::string base = WithoutTrailingSeparators(*systemPath);
    // Names are appended straight to base, so "/a" becomes "/a/" and its child "b" is listed as
    // "/a/b".
    if (base.back() != '/')
        base += '/';
    return ListFolders(*root, base, list);
}

} // namespace vorlane::test
