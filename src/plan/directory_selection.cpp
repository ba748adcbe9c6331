/*
 * Opens a run's archive once and answers deletion questions from the directory read through that
 * same descriptor. OpenRunArchive reports a failed read as an error, while other failures give an
 * empty RunArchive. SelectsAnyEntry works on the directory's records alone and stops at the first
 * match.
 */
#include "plan/directory_selection.h"

#include "plan/archive_selection.h"
#include "plan/prefix_deletion.h"
#include "sys/sys_texts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace vorlane {

Result<RunArchive> OpenRunArchive(const NarrowString& archivePath)
{
    RunArchive archive;
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test then turns away;
    // with O_NOFOLLOW a final symbolic link does not open.
    archive.fd = UniqueFd(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {};
    if (archive.fd.valid() && ::fstat(archive.fd.get(), &opened) == 0 && S_ISREG(opened.st_mode)) {
        Result<ZipDirectory> directory = ReadZipDirectory(archive.fd.get());
        if (directory)
            archive.directory = std::make_shared<const ZipDirectory>(std::move(directory).value());
        else if (IsReadFailure(directory.status()))
            return Status::Failure(std::string(kCannotRead) + " " + archivePath + ": " + directory.message());
    }
    // Keeps fd and directory filled or empty together.
    if (!archive.directory)
        archive.fd = UniqueFd();
    return archive;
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
