#include "sys/file_ops.h"

#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vorlane {
Status CopyContent(int from, int to)
{
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure("cannot read: " + ErrnoText(errno));
        }
        if (got == 0)
            return Status::Ok();
        if (!WriteAll(to, std::string_view(block.data(), static_cast<std::size_t>(got))))
            return Status::Failure("cannot write: " + ErrnoText(errno));
    }
}

std::string ErrnoText(int errorCode) { return std::strerror(errorCode); }

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

NarrowString AbsolutePath(const NarrowString& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    return GetCurrentDir() + path;
}

NarrowString AbsoluteNormalPath(const NarrowString& path)
{
    return std::filesystem::path(AbsolutePath(path)).lexically_normal().string();
}

NarrowString FolderOf(const NarrowString& path)
{
    const auto slash = path.rfind('/');
    return slash == NarrowString::npos ? NarrowString() : path.substr(0, slash + 1);
}

bool SomethingAt(const NarrowString& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

Status SyncFolder(const NarrowString& folder)
{
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return Status::Failure("cannot sync " + folder + ": " + ErrnoText(errno));
    return Status::Ok();
}

Status SyncFile(const NarrowString& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return Status::Failure("cannot sync " + path + ": " + ErrnoText(errno));
    return Status::Ok();
}

Status RenameDurably(const NarrowString& from, const NarrowString& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Status::Failure("cannot rename " + from + " to " + to + ": " + ErrnoText(errno));
    Status synced = SyncFolder(FolderOf(to));
    if (synced && FolderOf(from) != FolderOf(to))
        synced = SyncFolder(FolderOf(from));
    return synced;
}

Status CopyFileDurably(const NarrowString& from, const NarrowString& to)
{
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!source.valid() || ::fstat(source.get(), &info) != 0)
        return Status::Failure("cannot open " + from + ": " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status::Failure(from + " is not a regular file");

    NarrowString temporary = FolderOf(to) + ".copy-XXXXXX";
    UniqueFd target(::mkstemp(temporary.data()));
    if (!target.valid())
        return Status::Failure("cannot create a file in " + FolderOf(to) + ": " + ErrnoText(errno));

    Status copied = CopyContent(source.get(), target.get());
    if (copied && ::fchmod(target.get(), info.st_mode & 07777) != 0)
        copied = Status::Failure("cannot set permissions: " + ErrnoText(errno));
    if (copied && ::fsync(target.get()) != 0)
        copied = Status::Failure("cannot write: " + ErrnoText(errno));
    if (copied && !target.Close())
        copied = Status::Failure("cannot write: " + ErrnoText(errno));
    if (copied)
        copied = RenameDurably(temporary, to);
    if (!copied) {
        ::unlink(temporary.c_str());
        return Status::Failure("cannot copy " + from + " to " + to + ": " + copied.message());
    }
    return Status::Ok();
}

} // namespace vorlane
