/*
 * Reads archives back through libzip, so tests can check an archive's entries independently of the
 * engines that wrote it. Each call opens the archive read-only, takes what it needs and closes it
 * again; an archive or entry that cannot be read throws, which fails the calling test.
 */
#include "trim_fixture.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Discarding closes the archive without writing anything and, unlike zip_close, has no failure to
// report from a destructor.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

// Throws instead of returning null, so callers use the handle without a check.
ZipArchive OpenArchive(const fs::path& archive)
{
    int error = 0;
    ZipArchive opened(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!opened)
        throw std::runtime_error("cannot open " + archive.string());
    return opened;
}

std::string EntryBytes(zip_t* archive, zip_uint64_t index)
{
    zip_stat_t info;
    zip_stat_index(archive, index, 0, &info);
    // A failed open gives null, for which unique_ptr does not call zip_fclose; the check below
    // turns it into an exception.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive, index, 0), zip_fclose);
    std::string bytes(info.size, '\0');
    if (!file || zip_fread(file.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        throw std::runtime_error("cannot read an entry");
    return bytes;
}

} // namespace

std::vector<std::string> ArchiveNames(const fs::path& archive)
{
    ZipArchive opened = OpenArchive(archive);
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(opened.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index)
        names.emplace_back(zip_get_name(opened.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW));
    // Sorting makes the result independent of the order of entries in the archive.
    std::sort(names.begin(), names.end());
    return names;
}

bool ArchiveHoldsLink(const fs::path& archive, const std::string& name, const std::string& target)
{
    ZipArchive opened = OpenArchive(archive);
    const zip_int64_t index = zip_name_locate(opened.get(), name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(opened.get(), static_cast<zip_uint64_t>(index), 0, &system, &attributes);
    // For an entry made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF,
    // octal 0120777, a symbolic link. The system is therefore checked along with the mode, and the
    // link's target is the entry's data.
    const mode_t mode = attributes >> 16;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(mode) &&
           EntryBytes(opened.get(), static_cast<zip_uint64_t>(index)) == target;
}

} // namespace vorlane::test
