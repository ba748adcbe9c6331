#include "sys/file_identity.h"

#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vorlane {
namespace {

FileIdentity IdentityOfStat(const struct stat& info)
{
    return FileIdentity{info.st_dev, info.st_ino, static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

Status Refusal(int errorCode) { return Status::Failure(std::strerror(errorCode)); }

} // namespace

Result<FileIdentity> IdentityOf(const NarrowString& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Refusal(errno);
    return IdentityOfStat(info);
}

Result<FileIdentity> IdentityOfName(const NarrowString& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return Refusal(errno);
    return IdentityOfStat(info);
}

Result<FileIdentity> IdentityOfDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Refusal(errno);
    return IdentityOfStat(info);
}

Result<std::string> ReadRegularFile(const NarrowString& path)
{
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0)
        return Refusal(errno);
    if (!S_ISREG(info.st_mode))
        return Status::Failure(std::string(kNotRegularFile));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t got = ::read(file.get(), block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Refusal(errno);
        }
        if (got == 0)
            return bytes;
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
}

} // namespace vorlane
