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

} // namespace

Result<ArchiveSelection> SelectArchiveEntries(const NarrowString& path, const std::vector<WideString>& prefixes)
{
    int errorCode = 0;
    ZipArchive archive(zip_open(path.c_str(), ZIP_RDONLY, &errorCode));
    if (!archive)
        return Status::Failure("cannot read " + path + ": " + ZipErrorText(errorCode));

    // The matcher behind IsSelectedForDeletion, built once for all entries.
    const PrefixMatcher matcher(prefixes);
    ArchiveSelection selection;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t info;
        zip_stat_init(&info);
        // Raw names: unzip writes the stored bytes as the file names.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &info) != 0 ||
            !(info.valid & ZIP_STAT_NAME))
            return Status::Failure("cannot read " + path + ": " + zip_strerror(archive.get()));
        const NarrowString name = info.name;
        if (name.empty() || name.back() == '/')
            continue; // folders stay
        if (!matcher.SelectsFile(name))
            continue;
        selection.entries.push_back(name);
        if (info.valid & ZIP_STAT_SIZE)
            selection.bytes += info.size;
    }
    std::sort(selection.entries.begin(), selection.entries.end());
    return selection;
}

} // namespace vorlane
