/*
 * Changes directory entries in two phases, the system call and then a sync of the folders it
 * touched, and reports which phase failed. NotDone from the call carries its errno, so a caller
 * can tell EEXIST from other causes; after NotDurable the names have already changed, and
 * repeating the call would act on that new state. The three renames share one path and differ only
 * in flags and failure text.
 */
#include "sys/rename_ops.h"

#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace vorlane {
namespace {

StepResult SyncAfter(const NarrowString& from, const NarrowString& to)
{
    Status synced = SyncFolder(FolderOf(to));
    // Within one folder a single sync covers both names; if the first sync fails, the second is
    // skipped.
    if (synced && FolderOf(from) != FolderOf(to))
        synced = SyncFolder(FolderOf(from));
    if (!synced)
        return StepResult::NotDurable(
            Status::Failure(from + std::string(kWasRenamedTo) + to + std::string(kButSep) + synced.message()));
    return StepResult::Done();
}

StepResult RenameWithFlags(const NarrowString& from, const NarrowString& to, unsigned int flags,
                           const NarrowString& failure)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) != 0) {
        // Saved before the message is built, since allocation and text functions may change errno.
        const int error = errno;
        return StepResult::NotDone(Status::Failure(failure + ": " + ErrnoText(error)), error);
    }
    return SyncAfter(from, to);
}

} // namespace

StepResult RenameReplacing(const NarrowString& from, const NarrowString& to)
{
    return RenameWithFlags(from, to, 0, std::string(kCannotRename) + from + std::string(kRenameTo) + to);
}

StepResult RenameNoReplace(const NarrowString& from, const NarrowString& to)
{
    return RenameWithFlags(from, to, RENAME_NOREPLACE, std::string(kCannotMove) + from + std::string(kRenameTo) + to);
}

StepResult ExchangeEntries(const NarrowString& first, const NarrowString& second)
{
    return RenameWithFlags(first, second, RENAME_EXCHANGE,
                           std::string(kCannotExchange) + first + std::string(kExchangeAnd) + second);
}

StepResult RemoveName(const NarrowString& path)
{
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        // This call changed nothing, so there is nothing to sync.
        if (error == ENOENT)
            return StepResult::Done();
        return StepResult::NotDone(Status::Failure(std::string(kCannotRemove) + " " + path + ": " + ErrnoText(error)),
                                   error);
    }
    if (Status synced = SyncFolder(FolderOf(path)); !synced)
        return StepResult::NotDurable(Status::Failure(path + std::string(kWasRemovedBut) + synced.message()));
    return StepResult::Done();
}

} // namespace vorlane
