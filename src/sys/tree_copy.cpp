/*
 * Copies the content of one existing folder into another, going down depth first. Each folder is
 * listed completely, then its entries are copied one by one, and a subfolder leads back into the
 * same listing step. The work is done relative to open folder descriptors, while the joined paths
 * serve the messages. Permissions and times are set on a file or subfolder only after its content
 * is in. The first failure ends the run and leaves in place what was copied so far.
 */
#include "sys/tree_copy.h"

#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vorlane {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Status Failure(std::string_view what, const NarrowString& path, int error)
{
    return Status::Failure(std::string(what) + " " + path + ": " + ErrnoText(error));
}

// The content of from into the empty file to: its blocks shared where the
// file system can (a clone costs no copy), else copied in the kernel, else
// read and written.
Status CopyContentFast(int from, int to)
{
    // A failed clone is no error yet: whatever the reason, the copy below is tried next.
    if (::ioctl(to, FICLONE, from) == 0)
        return Status::Ok();
    for (;;) {
        // With null offsets the kernel moves both file positions, so each round goes on where the
        // last one stopped. A file of 2.5 GiB needs at least three rounds, and a last one that
        // returns 0 at the end of the source.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
        if (copied == 0)
            return Status::Ok();
        if (copied > 0 || errno == EINTR)
            continue;
        // These say that this call cannot serve this pair of files; others, such as a full disk,
        // are reported as they are.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return CopyContent(from, to);
        return Status::Failure(ErrnoText(errno));
    }
}

// Permission bits and times, once the entry holds its content (a read-only
// folder is filled first).
Status TakeOver(int fd, const struct stat& info, const NarrowString& path)
{
    // The mask drops the file type bits, so 0100644 becomes 0644. Unlike a mode given at creation,
    // this one is not cut down by the umask.
    if (::fchmod(fd, info.st_mode & 07777) != 0)
        return Failure(kCannotWrite, path, errno);
    // Access time first, then modification time, as futimens expects. Writing content or adding
    // entries later would change the modification time again.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(fd, times) != 0)
        return Failure(kCannotWrite, path, errno);
    return Status::Ok();
}

class TreeCopy {
public:
    TreeCopy(NarrowString from, NarrowString to, const CopyFilter& leaveOut)
        : m_from(std::move(from)), m_to(std::move(to)), m_leaveOut(leaveOut)
    {
    }

    Status Run()
    {
        const UniqueFd source(::open(m_from.c_str(), kFolderFlags));
        if (!source.valid())
            return Failure(kCannotOpen, m_from, errno);
        const UniqueFd target(::open(m_to.c_str(), kFolderFlags));
        if (!target.valid())
            return Failure(kCannotOpen, m_to, errno);
        return Folder(source.get(), target.get(), "");
    }

private:
    // The entries of the folder at fromFd into toFd; prefix is their
    // relative path's folder part ("" or "deploy/").
    Status Folder(int fromFd, int toFd, const std::string& prefix)
    {
        // fdopendir takes over the descriptor it is given, and closing the listing closes it. The
        // duplicate keeps fromFd open for the entries copied below.
        UniqueFd listing(::dup(fromFd));
        if (!listing.valid())
            return Failure(kCannotRead, m_from + prefix, errno);
        const DirPtr dir(::fdopendir(listing.get()));
        if (!dir)
            return Failure(kCannotRead, m_from + prefix, errno);
        // dir owns the descriptor from here on; without the release it would be closed twice.
        static_cast<void>(listing.release());
        std::vector<std::string> names;
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
            errno = 0;
        }
        if (errno != 0)
            return Failure(kCannotRead, m_from + prefix, errno);
        for (const std::string& name : names) {
            const std::string relative = prefix + name;
            // The filter sees the path relative to the top, such as "deploy/a.txt". Leaving out a
            // folder leaves out all below it, since it is never entered.
            if (m_leaveOut && m_leaveOut(relative))
                continue;
            if (Status copied = Entry(fromFd, toFd, name, relative); !copied)
                return copied;
        }
        return Status::Ok();
    }

    Status Entry(int fromFd, int toFd, const std::string& name, const std::string& relative)
    {
        const NarrowString source = m_from + relative;
        const NarrowString target = m_to + relative;
        struct stat info {};
        // A link is looked at itself, not its target, so that it is copied as a link and never
        // descended into.
        if (::fstatat(fromFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return Failure(kCannotRead, source, errno);
        if (S_ISDIR(info.st_mode)) {
            const UniqueFd from(::openat(fromFd, name.c_str(), kFolderFlags));
            if (!from.valid())
                return Failure(kCannotOpen, source, errno);
            // Fails when the name is already there, so existing folders are not merged. Mode 0700
            // lets us fill the folder even when the source is read-only; TakeOver sets the real
            // mode afterwards.
            if (::mkdirat(toFd, name.c_str(), 0700) != 0)
                return Failure(kCannotCreate, target, errno);
            const UniqueFd to(::openat(toFd, name.c_str(), kFolderFlags));
            if (!to.valid())
                return Failure(kCannotOpen, target, errno);
            if (Status filled = Folder(from.get(), to.get(), relative + "/"); !filled)
                return filled;
            return TakeOver(to.get(), info, target);
        }
        if (S_ISREG(info.st_mode)) {
            // O_NONBLOCK keeps the open from waiting for a writer should the name have become a
            // pipe since fstatat.
            const UniqueFd from(::openat(fromFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!from.valid())
                return Failure(kCannotOpen, source, errno);
            // O_EXCL refuses to overwrite an existing file, and 0600 keeps others out until the
            // content is complete.
            const UniqueFd to(::openat(toFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!to.valid())
                return Failure(kCannotCreate, target, errno);
            if (Status copied = CopyContentFast(from.get(), to.get()); !copied)
                return Status::Failure(std::string(kCannotWrite) + " " + target + ": " + copied.message());
            return TakeOver(to.get(), info, target);
        }
        if (S_ISLNK(info.st_mode)) {
            // readlinkat cuts a long target without saying so. The spare byte shows it: a link of
            // 5 bytes gets 6, and a length of 6 means that it grew since fstatat and may be cut.
            std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
            const ssize_t length = ::readlinkat(fromFd, name.c_str(), link.data(), link.size());
            if (length < 0 || static_cast<std::size_t>(length) >= link.size())
                return Failure(kCannotRead, source, length < 0 ? errno : EOVERFLOW);
            link.resize(static_cast<std::size_t>(length));
            if (::symlinkat(link.c_str(), toFd, name.c_str()) != 0)
                return Failure(kCannotCreate, target, errno);
            // The link's text is kept as it is, so a relative one resolves from its new place; its
            // own times are not taken over.
            return Status::Ok();
        }
        return Status::Failure(std::string(kCannotCopyEntry) + source + ": " + std::string(kNotFileFolderOrLink));
    }

    const NarrowString m_from; // with a trailing separator
    const NarrowString m_to;   // with a trailing separator
    // Only a reference: the filter must live until Run returns, as it does in CopyTree.
    const CopyFilter& m_leaveOut;
};

NarrowString WithSeparator(NarrowString folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

Status CopyTree(const NarrowString& from, const NarrowString& to, const CopyFilter& leaveOut)
{
    return TreeCopy(WithSeparator(from), WithSeparator(to), leaveOut).Run();
}

} // namespace vorlane
