#include "sys/rename_ops.h"

#include "sys/unique_fd.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorlane {
namespace {

NarrowString FolderPart(const NarrowString& path)
{
    const auto slash = path.rfind('/');
    return slash == NarrowString::npos ? NarrowString(".") : path.substr(0, slash + 1);
}

Status SyncFolderOf(const NarrowString& path)
{
    const NarrowString folder = FolderPart(path);
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return Status::Failure("cannot sync " + folder + ": " + std::strerror(errno));
    return Status::Ok();
}

Status RenameWithFlags(const NarrowString& from, const NarrowString& to, unsigned int flags,
                       const NarrowString& failure)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) != 0)
        return Status::Failure(failure + ": " + std::strerror(errno));
    Status synced = SyncFolderOf(to);
    if (synced && FolderPart(from) != FolderPart(to))
        synced = SyncFolderOf(from);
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
