/*
 * Reads zip archives for the command-line tests by two routes, the unzip program for names and
 * libzip for sizes, and turns case descriptions into test names. An archive that cannot be listed
 * or opened raises std::runtime_error.
 */
#include "cli/test_kit.h"

#include "cli/cli_process.h"
#include "support/temp_dir.h"

#include <zip.h>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {

namespace {

struct ZipCloser {
    // Discarding closes the archive without writing anything back, which suits an archive opened
    // for reading.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

std::string CaseName(const std::string& description)
{
    std::string name;
    bool wordStart = true;
    for (const char c : description) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            wordStart = true;
            continue;
        }
        // "a no-dot name" becomes "ANoDotName": other characters are dropped and start a new word,
        // as GoogleTest wants plain alphanumeric names. Descriptions that differ only in
        // punctuation would collide.
        name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return name;
}

std::vector<std::string> UnzipListing(const fs::path& archive)
{
    const ProgramRun run = RunProgram({"/usr/bin/unzip", "-Z1", archive.string()});
    if (run.exitStatus != 0)
        throw std::runtime_error("unzip -Z1 failed: " + run.err);
    return LinesOf(run.out);
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::map<std::string, std::uint64_t> EntrySizes(const fs::path& archive)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!zip)
        throw std::runtime_error("cannot open " + archive.string());
    std::map<std::string, std::uint64_t> sizes;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry without readable data is left out, and a repeated name keeps the last size.
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0)
            sizes[stat.name] = stat.size;
    }
    return sizes;
}

} // namespace vorlane::test
