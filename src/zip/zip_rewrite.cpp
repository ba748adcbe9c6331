#include "zip/zip_rewrite.h"

#include "sys/file_ops.h"
#include "zip/written_archive_check.h"
#include "zip/zip_texts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace vorlane {
namespace {

using namespace zip;

constexpr std::size_t kCopyBlock = 1 << 20;
// The copy goes in pieces of this size: progress and stop requests act
// between them.
constexpr std::uint64_t kPiece = std::uint64_t{4} << 20;
// The kernel is asked to start writing back every this many bytes, so the
// final sync has little left to wait for.
constexpr std::uint64_t kWritebackEvery = std::uint64_t{32} << 20;

Status WriteAt(int fd, std::uint64_t offset, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(std::string(kCannotWriteNewArchive) + ErrnoText(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

// Copies byte ranges between two files in the kernel where it can, else
// through a buffer (another file system, an old kernel, a special file). A
// range that moves by other than whole pages goes through the buffer too: the
// kernel would copy it a part of a page at a time, which costs about half as
// much again as reading and writing it.
class RangeCopier {
public:
    RangeCopier(int source, int target)
        : m_source(source), m_target(target), m_pageSize(static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)))
    {
    }

    Status Copy(std::uint64_t from, std::uint64_t to, std::uint64_t length)
    {
        const bool pagesAlign = m_pageSize > 0 && (from - to) % m_pageSize == 0;
        while (length > 0 && m_inKernel && pagesAlign) {
            off_t in = static_cast<off_t>(from);
            off_t out = static_cast<off_t>(to);
            const ssize_t n = ::copy_file_range(m_source, &in, m_target, &out, length, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                m_inKernel = false;
                break;
            }
            if (n < 0)
                return Status::Failure(std::string(kCannotCopyWithinArchive) + ErrnoText(errno));
            if (n == 0)
                return Status::Failure(std::string(kArchiveEndsInEntry));
            from += static_cast<std::uint64_t>(n);
            to += static_cast<std::uint64_t>(n);
            length -= static_cast<std::uint64_t>(n);
        }
        while (length > 0) {
            if (m_block.empty())
                m_block.resize(kCopyBlock);
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_block.size()));
            std::size_t got = 0;
            if (Status read = ReadFileAt(m_source, from, want, m_block.data(), got); !read)
                return read;
            if (got != want)
                return Status::Failure(std::string(kArchiveEndsInEntry));
            if (Status written = WriteAt(m_target, to, std::string_view(m_block.data(), got)); !written)
                return written;
            from += got;
            to += got;
            length -= got;
        }
        return Status::Ok();
    }

private:
    int m_source;
    int m_target;
    std::uint64_t m_pageSize;
    bool m_inKernel = true;
    std::vector<char> m_block;
};

// A run of source bytes that goes to the new archive in one piece.
struct Run {
    std::uint64_t from = 0;
    std::uint64_t length = 0;
};

// The leading bytes, then the kept records, neighbours joined.
std::vector<Run> CopyRuns(std::uint64_t leadingSize, const std::vector<EntrySpan>& spans)
{
    std::vector<Run> runs;
    if (leadingSize > 0)
        runs.push_back({0, leadingSize});
    for (const EntrySpan& span : spans) {
        if (!runs.empty() && runs.back().from + runs.back().length == span.start)
            runs.back().length += span.length;
        else
            runs.push_back({span.start, span.length});
    }
    return runs;
}

// The first 4 of the 20 bytes before position at of the new archive, where
// `tail` holds what goes at [tailStart, at) and the file the rest.
Result<std::string> FourBytesBefore(int target, std::uint64_t at, std::string_view tail, std::uint64_t tailStart)
{
    if (at < kZip64LocatorSize)
        return std::string();
    const std::uint64_t from = at - kZip64LocatorSize;
    if (from >= tailStart)
        return std::string(tail.substr(static_cast<std::size_t>(from - tailStart), 4));
    std::string bytes(4, '\0');
    std::size_t got = 0;
    // The file holds [from, tailStart); the rest of the four bytes come from tail.
    const std::size_t inFile = static_cast<std::size_t>(std::min<std::uint64_t>(4, tailStart - from));
    if (Status read = ReadFileAt(target, from, inFile, bytes.data(), got); !read)
        return read;
    if (got != inFile)
        return Status::Failure(std::string(kCannotReadBackNewArchive));
    for (std::size_t i = inFile; i < 4; ++i)
        bytes[i] = tail[i - inFile];
    return bytes;
}

// The new archive's end record must be the only one a reader could take:
// no kept bytes before it (a stub, an entry's data, a record) may hold an end
// record whose comment covers it. written bytes are in target; the rest
// (directory, end records, comment) follows them.
Status CheckOneEndRecord(int target, std::uint64_t written, std::string_view rest, std::size_t commentSize)
{
    // Only an end record at most the longest comment before the new one can
    // cover it: the bytes searched are those, from the file where the rest
    // does not reach so far back.
    const std::size_t reach = kEndSize + kMaxCommentSize;
    const std::size_t ownEndInRest = rest.size() - commentSize - kEndSize;
    const std::size_t restFrom = ownEndInRest - std::min(ownEndInRest, reach);
    const std::uint64_t fromFile = std::min<std::uint64_t>(written, reach - (ownEndInRest - restFrom));
    std::string window(static_cast<std::size_t>(fromFile), '\0');
    std::size_t got = 0;
    if (Status read = ReadFileAt(target, written - fromFile, window.size(), window.data(), got); !read)
        return read;
    if (got != window.size())
        return Status::Failure(std::string(kCannotReadBackNewArchive));
    window += rest.substr(restFrom);
    const std::size_t ownEnd = window.size() - commentSize - kEndSize;
    for (const std::size_t at : EndSignatures(window))
        if (at < ownEnd && InCommentOf(window, at, ownEnd))
            return Status::Failure(std::string(kKeptEndRecordAt) + std::to_string(written - fromFile + restFrom + at) +
                                   std::string(kCoversTheNewOne));
    return Status::Ok();
}

// What a failed read-back of the new archive is told as: the archive's own
// damage when its entries fail the same check (so it reads as any damaged
// archive does), else the new archive's.
Status BlameFor(const Status& failure, int source, const ZipDirectory& directory, const std::vector<EntrySpan>& spans,
                const RewriteOptions& options)
{
    if (!options.verify)
        return failure;
    EntryVerifier original(source, options.threads);
    for (const EntrySpan& span : spans)
        original.Add(directory.records[span.record], span);
    if (Result<VerifyFindings> findings = original.Finish(options.stop); !findings)
        return findings.status();
    return Status::Failure(std::string(kNewArchiveDamaged) + failure.message());
}

} // namespace

Result<RewriteFigures> RewriteArchive(int source, int target, const RewriteOptions& options)
{
    const Result<ZipDirectory> read = ReadZipDirectory(source, options.stop);
    if (!read)
        return read.status();
    return RewriteArchive(source, *read, target, options);
}

Result<RewriteFigures> RewriteArchive(int source, const ZipDirectory& directory, int target,
                                      const RewriteOptions& options)
{
    const std::string_view directoryBytes(directory.bytes.data(), directory.bytes.size());
    const auto stopped = [&options] { return options.stop && options.stop(); };

    RewriteFigures figures;
    std::vector<std::size_t> kept;
    std::vector<bool> keeps(directory.records.size(), false);
    for (std::size_t index = 0; index < directory.records.size(); ++index) {
        const CentralRecord& record = directory.records[index];
        std::string path;
        if (HasBackslashFolders(record)) {
            path = record.name;
            std::replace(path.begin(), path.end(), '\\', '/');
        }
        if (options.removes && options.removes(path.empty() ? record.name : std::string_view(path))) {
            ++figures.entriesRemoved;
            figures.bytesRemoved += record.uncompressedSize;
        } else {
            kept.push_back(index);
            keeps[index] = true;
        }
    }
    const std::vector<EntrySpan> spans = SpansOf(directory, kept);
    figures.entriesKept = spans.size();

    // Each kept record moves down by what was left out before it.
    std::vector<std::uint64_t> newOffsets(directory.records.size());
    std::vector<WrittenEntry> writtenEntries;
    writtenEntries.reserve(spans.size());
    std::uint64_t written = directory.leadingSize;
    for (const EntrySpan& span : spans) {
        const CentralRecord& record = directory.records[span.record];
        const std::uint64_t header = span.dataStart - span.start;
        newOffsets[span.record] = written;
        writtenEntries.push_back({&record, span.record, written, header, span.length - header - record.compressedSize});
        written += span.length;
    }
    const std::uint64_t entriesEnd = written;

    std::string centralDirectory;
    centralDirectory.reserve(directory.bytes.size());
    for (std::size_t index = 0; index < directory.records.size(); ++index) {
        if (!keeps[index])
            continue;
        const CentralRecord& record = directory.records[index];
        const std::size_t at = centralDirectory.size();
        centralDirectory.append(directoryBytes.substr(record.start, record.size));
        if (record.offsetIn64)
            Store64(centralDirectory, at + record.offsetField, newOffsets[index]);
        else // below the old offset, which fitted these 32 bits
            Store32(centralDirectory, at + record.offsetField, static_cast<std::uint32_t>(newOffsets[index]));
    }
    const std::uint64_t directorySize = centralDirectory.size();
    const std::uint64_t total = entriesEnd + directorySize;

    // What is written is read back while the copy goes on.
    WrittenArchiveCheck check(target, std::move(writtenEntries), options.hash, options.verify, options.threads);
    RangeCopier copier(source, target);
    std::uint64_t out = 0;
    std::uint64_t writtenBack = 0;
    for (const Run& run : CopyRuns(directory.leadingSize, spans)) {
        for (std::uint64_t done = 0; done < run.length && !check.Failed();) {
            if (stopped())
                return Status::Failure(std::string(kRewriteStopped));
            const std::uint64_t piece = std::min(kPiece, run.length - done);
            if (Status copied = copier.Copy(run.from + done, out, piece); !copied)
                return copied;
            if (options.afterPiece)
                options.afterPiece(target, out, out + piece);
            done += piece;
            out += piece;
            check.Written(out);
            if (out - writtenBack >= kWritebackEvery) {
                // Only a hint to start writing; the caller's sync makes it durable.
                static_cast<void>(::sync_file_range(target, static_cast<off_t>(writtenBack),
                                                    static_cast<off_t>(out - writtenBack), SYNC_FILE_RANGE_WRITE));
                writtenBack = out;
            }
            if (options.progress)
                options.progress(out, total);
        }
    }

    Result<std::string> before = FourBytesBefore(target, out + directorySize, centralDirectory, out);
    if (!before)
        return before.status();
    centralDirectory +=
        EndRecords(figures.entriesKept, directorySize, out, directory.end.comment, ReadsAsLocator(*before));
    if (Status one = CheckOneEndRecord(target, out, centralDirectory, directory.end.comment.size()); !one)
        return one;
    if (Status done = WriteAt(target, out, centralDirectory); !done)
        return done;
    figures.archiveSize = out + centralDirectory.size();
    if (options.progress)
        options.progress(total, total);

    Result<WrittenArchive> back = check.Finish(figures.archiveSize, centralDirectory, options.stop);
    if (!back)
        return back.message() == kRewriteStopped ? back.status()
                                                 : BlameFor(back.status(), source, directory, spans, options);
    figures.pieceDigest = std::move(back->pieceDigest);
    figures.verified = options.verify;
    figures.verification = std::move(back->findings);
    return figures;
}

} // namespace vorlane
