#include "sys/file_ops.h"

#include "sys/atomic_file.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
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
            return Status::Failure(std::string(kCannotRead) + ": " + ErrnoText(errno));
        }
        if (got == 0)
            return Status::Ok();
        if (!WriteAll(to, std::string_view(block.data(), static_cast<std::size_t>(got))))
            return Status::Failure(std::string(kCannotWrite) + ": " + ErrnoText(errno));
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

namespace {

// The type bits of what path names (a link is followed); none when nothing
// is there, a failure that names the path and the reason when it cannot be
// looked at.
Result<std::optional<mode_t>> TypeAt(const NarrowString& path)
{
    struct stat info {};
    if (path.find('\0') == NarrowString::npos && ::stat(path.c_str(), &info) == 0)
        return std::optional<mode_t>(info.st_mode & S_IFMT);
    if (path.empty() || path.find('\0') != NarrowString::npos || errno == ENOENT || errno == ENOTDIR)
        return std::optional<mode_t>();
    return Status::Failure(std::string(kCannotLookAt) + path + ": " + ErrnoText(errno));
}

} // namespace

Result<bool> LookedUp(const NarrowString& path)
{
    const Result<std::optional<mode_t>> type = TypeAt(path);
    if (!type)
        return type.status();
    return type->has_value();
}

Result<bool> FolderAt(const NarrowString& path)
{
    const Result<std::optional<mode_t>> type = TypeAt(path);
    if (!type)
        return type.status();
    return type->has_value() && S_ISDIR(**type);
}

Status SyncFolder(const NarrowString& folder)
{
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return Status::Failure(std::string(kCannotSync) + " " + folder + ": " + ErrnoText(errno));
    return Status::Ok();
}

Result<AtomicFile> CopyToNewFile(const NarrowString& from, const NarrowString& folder)
{
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!source.valid() || ::fstat(source.get(), &info) != 0)
        return Status::Failure(std::string(kCannotOpen) + " " + from + ": " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status::Failure(from + std::string(kPathIsNotRegularFile));
    Result<AtomicFile> copy = AtomicFile::Create(folder, info.st_mode & 07777);
    if (!copy)
        return copy.status();
    if (Status copied = copy->CopyFrom(source.get()); !copied)
        return copied;
    return copy;
}

NarrowString RandomEnding()
{
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    NarrowString text;
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

} // namespace vorlane
