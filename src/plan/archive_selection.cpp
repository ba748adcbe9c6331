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
namespace {

constexpr std::uint64_t kDescriptorBytes = 16;

} // namespace

Result<ArchiveListing> ReadArchiveListing(const NarrowString& path)
{
    const UniqueFd archive(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!archive.valid())
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + ErrnoText(errno));
    const Result<ZipDirectory> directory = ReadZipDirectory(archive.get());
    if (!directory)
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + directory.message());

    ArchiveListing listing;
    listing.archiveBytes = directory->fileSize;
    listing.files.reserve(directory->records.size());
    for (const zip::CentralRecord& record : directory->records) {
        ArchiveFile file;
        file.name = NarrowString(record.name); // raw: unzip writes the stored bytes as the file names
        file.size = record.uncompressedSize;
        const std::uint64_t descriptor = (record.flags & zip::kFlagDataDescriptor) != 0 ? kDescriptorBytes : 0;
        file.storedBytes =
            zip::kLocalHeaderSize + record.name.size() + record.compressedSize + descriptor + record.size;
        listing.files.push_back(std::move(file));
    }
    return listing;
}

ArchiveSelection SelectFiles(const std::vector<ArchiveFile>& files, const std::vector<WideString>& prefixes)
{
    ArchiveSelection selection;
    // The matcher behind IsSelectedForDeletion, built once for all entries.
    const PrefixMatcher matcher(prefixes);
    for (const ArchiveFile& file : files) {
        if (!matcher.SelectsFile(file.name))
            continue;
        selection.entries.push_back(file.name);
        selection.bytes += file.size;
        selection.storedBytes += file.storedBytes;
    }
    std::sort(selection.entries.begin(), selection.entries.end());
    return selection;
}

Result<ArchiveSelection> SelectArchiveEntries(const NarrowString& path, const std::vector<WideString>& prefixes)
{
    Result<ArchiveListing> listing = ReadArchiveListing(path);
    if (!listing)
        return listing.status();
    return SelectFiles(listing->files, prefixes);
}

} // namespace vorlane
