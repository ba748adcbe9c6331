#include "sys/rename_ops.h"

#include "sys/file_ops.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace vorlane {
namespace {

Status RenameWithFlags(const NarrowString& from, const NarrowString& to, unsigned int flags,
                       const NarrowString& failure)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) != 0)
        return Status::Failure(failure + ": " + ErrnoText(errno));
    Status synced = SyncFolder(FolderOf(to));
    if (synced && FolderOf(from) != FolderOf(to))
        synced = SyncFolder(FolderOf(from));
    return synced;
}

} // namespace

Status RenameNoReplace(const NarrowString& from, const NarrowString& to)
{
    return RenameWithFlags(from, to, RENAME_NOREPLACE, "cannot move " + from + " to " + to);
}

Status ExchangeEntries(const NarrowString& first, const NarrowString& second)
{
    return RenameWithFlags(first, second, RENAME_EXCHANGE, "cannot exchange " + first + " and " + second);
}

} // namespace vorlane
