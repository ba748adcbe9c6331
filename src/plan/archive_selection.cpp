#include "plan/archive_selection.h"

#include "plan/prefix_deletion.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace vorlane {
namespace {

struct ZipClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipClose>;

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Local and central header without extra fields.
constexpr std::uint64_t kHeaderBytes = 30 + 46;

} // namespace

Result<std::vector<ArchiveFile>> ReadArchiveFiles(const NarrowString& path)
{
    int errorCode = 0;
    ZipArchive archive(zip_open(path.c_str(), ZIP_RDONLY, &errorCode));
    if (!archive)
        return Status::Failure("cannot read " + path + ": " + ZipErrorText(errorCode));

    std::vector<ArchiveFile> files;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t info;
        zip_stat_init(&info);
        // Raw names: unzip writes the stored bytes as the file names.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &info) != 0 ||
            !(info.valid & ZIP_STAT_NAME))
            return Status::Failure("cannot read " + path + ": " + zip_strerror(archive.get()));
        ArchiveFile file;
        file.name = info.name;
        if (file.name.empty() || file.name.back() == '/')
            continue; // folders stay
        file.size = (info.valid & ZIP_STAT_SIZE) ? info.size : 0;
        const std::uint64_t compressed = (info.valid & ZIP_STAT_COMP_SIZE) ? info.comp_size : 0;
        file.storedBytes = kHeaderBytes + 2 * file.name.size() + compressed;
        files.push_back(std::move(file));
    }
    return files;
}

ArchiveSelection SelectFiles(const std::vector<ArchiveFile>& files, const std::vector<WideString>& prefixes)
{
    ArchiveSelection selection;
    if (prefixes.empty())
        return selection;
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
    Result<std::vector<ArchiveFile>> files = ReadArchiveFiles(path);
    if (!files)
        return files.status();
    return SelectFiles(*files, prefixes);
}

} // namespace vorlane
