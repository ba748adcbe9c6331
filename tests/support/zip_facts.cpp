/*
 * Reports how independent readers see an archive, for comparison with what a test expects.
 * ReadArchiveFacts goes through libzip, while RawLocalRecords takes offsets from a zipinfo listing
 * and cuts the archive's bytes at them. UnzipTestStatus leaves the verdict to the unzip tool.
 */
#include "support/zip_facts.h"

#include "support/temp_dir.h"
#include "sys/command_runner.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Discarding closes the archive without writing anything back.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// zipinfo's output goes to a file: RunCommand keeps only the last 64 KiB.
std::string ZipinfoVerbose(const fs::path& archive)
{
    TempDir scratch;
    const fs::path listing = scratch.path() / "listing";
    // The paths travel as $1 and $2, with "sh" filling $0, so spaces and quotes in them are not
    // parsed by the shell.
    const CommandResult result =
        RunCommand({"/bin/sh", "-c", "zipinfo -v \"$1\" > \"$2\"", "sh", archive.string(), listing.string()});
    if (!result.started)
        throw std::runtime_error("zipinfo could not be started");
    return ReadFile(listing);
}

// The line must contain the label. stoull skips the blanks after it and stops at the first
// non-digit, so "archive:   36" gives 36.
std::uint64_t NumberAfter(const std::string& line, const std::string& label)
{
    const std::size_t at = line.find(label);
    return std::stoull(line.substr(at + label.size()));
}

} // namespace

ArchiveFacts ReadArchiveFacts(const fs::path& archive)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> opened(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!opened)
        throw std::runtime_error("libzip cannot open " + archive.string() + " (error " + std::to_string(error) + ")");
    ArchiveFacts facts;
    const zip_int64_t count = zip_get_num_entries(opened.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t info;
        zip_stat_init(&info);
        // The raw flag keeps libzip from converting the name's bytes to another encoding.
        if (zip_stat_index(opened.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &info) != 0)
            throw std::runtime_error("libzip cannot read entry " + std::to_string(index));
        facts.entries.push_back({info.name, info.crc, info.size, info.comp_size, info.comp_method});
    }
    int length = 0;
    const char* comment = zip_get_archive_comment(opened.get(), &length, ZIP_FL_ENC_RAW);
    // Without a comment the pointer is null and the field stays empty. The explicit length keeps
    // zero bytes inside a comment.
    if (comment != nullptr)
        facts.comment.assign(comment, static_cast<std::size_t>(length));
    return facts;
}

std::vector<std::string> RawLocalRecords(const fs::path& archive)
{
    std::istringstream listing(ZipinfoVerbose(archive));
    std::vector<std::uint64_t> offsets;
    std::uint64_t directoryOffset = 0;
    bool directoryOffsetNext = false;
    for (std::string line; std::getline(listing, line);) {
        // The directory's offset stands on the line after the matching phrase, so the flag carries
        // the match into the next pass.
        if (directoryOffsetNext) {
            directoryOffset = NumberAfter(line, "is ");
            directoryOffsetNext = false;
        } else if (line.find("offset in bytes from the beginning of the zipfile") != std::string::npos) {
            directoryOffsetNext = true;
        } else if (line.find("offset of local header from start of archive:") != std::string::npos) {
            offsets.push_back(NumberAfter(line, "archive:"));
        }
    }
    // Only this copy is sorted, as the result follows the order of offsets.
    std::vector<std::uint64_t> sorted = offsets;
    sorted.push_back(directoryOffset);
    std::sort(sorted.begin(), sorted.end());
    const std::string bytes = ReadFile(archive);
    std::vector<std::string> records;
    for (std::uint64_t offset : offsets) {
        // Each record ends at the first larger offset. With entries at 0 and 36 and the directory
        // at 72, the slices are 0 to 36 and 36 to 72. The directory must lie after every local
        // header, or the last one has no end.
        const std::uint64_t next = *std::upper_bound(sorted.begin(), sorted.end(), offset);
        records.push_back(bytes.substr(offset, next - offset));
    }
    return records;
}

// A failed test is returned as a status; only a tool that does not start throws.
int UnzipTestStatus(const fs::path& archive)
{
    const CommandResult result = RunCommand({"unzip", "-tqq", archive.string()});
    if (!result.started)
        throw std::runtime_error("unzip could not be started");
    return result.exitStatus;
}

} // namespace vorlane::test
