/*
 * Turns archive bytes into a yes-or-no check of the rewriter. CheckRewriteProperty stores the
 * bytes in a scratch folder, lists the entries, rewrites the archive with some left out, lists the
 * result and rewrites that once more keeping everything. Data passes between the steps as files,
 * each opened afresh by path, so every step sees what the one before it left on disk. The two
 * RewriteFile wrappers differ only in the options they fill in.
 */
#include "rewrite_property.h"

#include "sys/unique_fd.h"
#include "zip/zip_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorlane::test {
namespace {

// Chooses by the parity of the name's byte sum: "a" (97) is left out, "bb" (196) and an empty name
// are kept. The answer must depend on the name alone, since CheckRewriteProperty asks again to
// work out which entries should remain.
bool LeftOut(std::string_view name)
{
    return std::accumulate(name.begin(), name.end(), 0u,
                           [](unsigned total, char c) { return total + static_cast<unsigned char>(c); }) %
               2 ==
           1;
}

bool Store(const std::string& path, const std::string& bytes)
{
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    // A short write counts as failure, so a cut-off input is never checked in place of the given
    // bytes.
    return fd.valid() && ::write(fd.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string Load(const std::string& path)
{
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    char block[65536];
    ssize_t n = 0;
    while (fd.valid() && (n = ::read(fd.get(), block, sizeof block)) > 0)
        bytes.append(block, static_cast<std::size_t>(n));
    return bytes;
}

// On two threads, as a small machine checks.
Result<RewriteFigures> RewriteOnTwoThreads(const std::string& from, const std::string& to, const RemovesEntry& removes)
{
    RewriteOptions options;
    options.removes = removes;
    options.threads = 2;
    return vorlane::test::RewriteFile(from, to, options);
}

// The entries' names, and the paths a rewrite chooses them by.
struct Listed {
    std::vector<std::string> names;
    std::vector<std::string> paths;
};

Result<Listed> Names(const std::string& path)
{
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    Result<ZipDirectory> directory = ReadZipDirectory(fd.get());
    if (!directory)
        return directory.status();
    Listed listed;
    for (const zip::CentralRecord& record : directory->records) {
        listed.names.emplace_back(record.name);
        std::string extracted(record.name);
        // The choice needs the converted path, as a changed separator changes the byte sum: "a\b"
        // adds up to 287, odd, but "a/b" to 242, even. The raw name stays in names at the same
        // index.
        if (zip::HasBackslashFolders(record))
            std::replace(extracted.begin(), extracted.end(), '\\', '/');
        listed.paths.push_back(std::move(extracted));
    }
    return listed;
}

} // namespace

Result<RewriteFigures> RewriteFile(const std::string& from, const std::string& to, const RewriteOptions& options)
{
    const UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    // Opening empties the target at once, so from and to must be different files.
    const UniqueFd target(::open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!source.valid() || !target.valid())
        return Status::Failure("cannot open " + from + " or " + to);
    return RewriteArchive(source.get(), target.get(), options);
}

Result<RewriteFigures> Rewrite(const std::filesystem::path& from, const std::filesystem::path& to,
                               const RemovesEntry& removes, bool verify, const StopRequested& stop)
{
    RewriteOptions options;
    options.removes = removes;
    options.verify = verify;
    options.stop = stop;
    return RewriteFile(from.string(), to.string(), options);
}

std::string CheckRewriteProperty(const std::string& bytes, const std::string& scratch)
{
    // Fixed names let one folder serve many checks in turn, but not two at the same time.
    const std::string input = scratch + "/input.zip";
    const std::string output = scratch + "/output.zip";
    const std::string again = scratch + "/again.zip";
    if (!Store(input, bytes))
        return "cannot write the input";
    const Result<Listed> before = Names(input);
    if (!RewriteOnTwoThreads(input, output, LeftOut).ok())
        return {};
    // Looked at only after the rewrite succeeded: bytes that both refuse satisfy the property.
    if (!before)
        return "the rewrite accepted an archive that the reader refuses: " + before.message();
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < before->names.size(); ++i)
        if (!LeftOut(before->paths[i]))
            expected.push_back(before->names[i]);
    const Result<Listed> after = Names(output);
    if (!after)
        return "the new archive does not read back: " + after.message();
    // Comparing whole lists also catches a changed order or a lost duplicate name.
    if (after->names != expected)
        return "the new archive holds other entries than the kept ones";
    const Result<RewriteFigures> second = RewriteOnTwoThreads(output, again, [](std::string_view) { return false; });
    if (!second)
        return "the new archive cannot be rewritten: " + second.message();
    if (Load(again) != Load(output))
        return "rewriting the new archive keeping everything changed its bytes";
    return {};
}

} // namespace vorlane::test
