/*
 * Finds unused backup names and gives a file a second name by hard link or by copy. FreeBackupPath
 * only looks, while the other functions fail if the chosen target has been taken since. BackUpAs
 * tries the link first and turns to the copy only where links are impossible.
 */
#include "engine/backup_names.h"

#include "engine/engine_texts.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <unistd.h>

#include <cerrno>

namespace vorlane {

NarrowString FreeBackupPath(const NarrowString& folder, const NarrowString& name)
{
    NarrowString candidate = name;
    // With "Copy of a.zip" taken, the name "Copy of a.zip" becomes "Copy of Copy of a.zip"; a free
    // name comes back without a prefix.
    while (SomethingAt(folder + candidate))
        candidate.insert(0, kBackupPrefix);
    return folder + candidate;
}

namespace {

// Errors of link() that mean the file system has no hard links for this file.
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == EMLINK; }

} // namespace

StepResult LinkAs(const NarrowString& path, const NarrowString& target)
{
    if (::link(path.c_str(), target.c_str()) != 0) {
        // Saved before the message is built, since later calls may change errno and BackUpAs
        // chooses by this code.
        const int error = errno;
        return StepResult::NotDone(Status::Failure(std::string(kCannotCreate) + " " + target + ": " + ErrnoText(error)),
                                   error);
    }
    if (Status synced = SyncFolder(FolderOf(target)); !synced)
        return StepResult::NotDurable(Status::Failure(target + std::string(kWasMadeBut) + synced.message()));
    return StepResult::Done();
}

StepResult CopyAs(const NarrowString& path, const NarrowString& target)
{
    Result<AtomicFile> copy = CopyToNewFile(path, FolderOf(target));
    if (!copy)
        return StepResult::NotDone(
            Status::Failure(std::string(kCannotCopy) + path + std::string(kCopyTo) + target + ": " + copy.message()));
    return copy->Commit(target, CommitMode::NoReplace);
}

StepResult BackUpAs(const NarrowString& path, const NarrowString& target)
{
    StepResult linked = LinkAs(path, target);
    // A taken target (EEXIST) is not among these errors, so it is returned as a failure and no
    // copy is tried.
    if (!linked.Happened() && NoHardLinks(linked.errorCode()))
        return CopyAs(path, target);
    return linked;
}

} // namespace vorlane
