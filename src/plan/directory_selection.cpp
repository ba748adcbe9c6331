#include "plan/directory_selection.h"

#include "plan/archive_selection.h"
#include "plan/prefix_deletion.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace vorlane {

Result<RunArchive> OpenRunArchive(const NarrowString& archivePath)
{
    const auto cannotRead = [&archivePath](const std::string& why) {
        return Status::Failure(std::string(kCannotRead) + " " + archivePath + ": " + why);
    };
    RunArchive archive;
    const int fd = ::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        archive.unread = cannotRead(ErrnoText(errno));
        return archive;
    }
    archive.fd = UniqueFd(fd);
    // Taken before the reading: a change while it reads shows as another identity.
    Result<FileIdentity> identity = IdentityOfDescriptor(archive.fd.get());
    if (!identity) {
        archive.unread = cannotRead(identity.message());
        archive.fd = UniqueFd();
        return archive;
    }
    archive.identity = *identity;
    Result<ZipDirectory> directory = ReadZipDirectory(archive.fd.get());
    if (!directory) {
        if (IsReadFailure(directory.status()))
            return cannotRead(directory.message());
        archive.unread = cannotRead(directory.message());
        archive.fd = UniqueFd();
        return archive;
    }
    archive.directory = std::make_shared<const ZipDirectory>(std::move(directory).value());
    return archive;
}

bool IsStillTheFileRead(const RunArchive& archive, const NarrowString& archivePath)
{
    if (!archive.directory)
        return false;
    const Result<FileIdentity> held = IdentityOfDescriptor(archive.fd.get());
    const Result<FileIdentity> named = IdentityOfName(archivePath);
    return held && named && *held == archive.identity && *named == archive.identity;
}

Result<RunArchive> ReuseOrOpenRunArchive(std::optional<RunArchive> readBefore, const NarrowString& archivePath)
{
    if (readBefore && IsStillTheFileRead(*readBefore, archivePath))
        return std::move(*readBefore);
    return OpenRunArchive(archivePath);
}

std::optional<RunArchive> SecondHold(const RunArchive& archive)
{
    RunArchive second;
    if (archive.fd.valid()) {
        second.fd = UniqueFd(::fcntl(archive.fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!second.fd.valid())
            return std::nullopt;
    }
    second.directory = archive.directory;
    second.identity = archive.identity;
    second.unread = archive.unread;
    return second;
}

bool SelectsAnyEntry(const ZipDirectory& directory, const std::vector<WideString>& prefixes)
{
    const PrefixMatcher matcher(prefixes);
    return std::any_of(directory.records.begin(), directory.records.end(),
                       [&matcher](const zip::CentralRecord& record) {
                           ArchiveFile file;
                           file.name = NarrowString(record.name);
                           file.backslashFolders = zip::HasBackslashFolders(record);
                           return matcher.SelectsFile(ExtractedPath(file));
                       });
}

} // namespace vorlane
