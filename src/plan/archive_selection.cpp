#include "plan/archive_selection.h"

#include "plan/prefix_deletion.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"
#include "zip/zip_reader.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace vorlane {

Result<ArchiveSelection> SelectArchiveEntries(const NarrowString& path, const std::vector<WideString>& prefixes)
{
    const UniqueFd archive(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!archive.valid())
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + ErrnoText(errno));
    const Result<ZipDirectory> directory = ReadZipDirectory(archive.get());
    if (!directory)
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + directory.message());

    // The matcher behind IsSelectedForDeletion, built once for all entries.
    const PrefixMatcher matcher(prefixes);
    ArchiveSelection selection;
    for (const zip::CentralRecord& record : directory->records) {
        // Raw names: unzip writes the stored bytes as the file names.
        if (!matcher.SelectsFile(record.name))
            continue;
        selection.entries.emplace_back(record.name);
        selection.bytes += record.uncompressedSize;
    }
    std::sort(selection.entries.begin(), selection.entries.end());
    return selection;
}

} // namespace vorlane
