#include "zip/zip_reader.h"

#include "sys/file_ops.h"
#include "zip/archive_reads.h"
#include "zip/local_records.h"
#include "zip/zip_texts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace vorlane {
namespace {

using namespace zip;

// Bytes after the end record that are still looked past (padding to a
// block size, appended junk).
constexpr std::size_t kMaxTrailing = std::size_t{64} * 1024;

// Completes a ZIP64 end from its record. The locator's offset counts from
// the archive's start, which a program put in front of the archive moves:
// the record is looked for there, then where it ends at the locator.
// Returns how far the record lies from where the locator points.
Result<std::uint64_t> ApplyZip64Record(ArchiveReads& reads, EndOfDirectory& end)
{
    const std::uint64_t stored = end.zip64EndOffset;
    std::vector<std::uint64_t> places = {stored};
    if (const std::uint64_t locator = end.endRecordsOffset; locator >= stored + kZip64EndSize)
        places.push_back(locator - kZip64EndSize);
    std::optional<Status> firstFailure;
    for (const std::uint64_t at : places) {
        EndOfDirectory wide = end;
        wide.zip64EndOffset = at;
        Status applied = Status::Failure(std::string(kZip64LocatorOutside));
        if (at <= reads.FileSize() && reads.FileSize() - at >= kZip64EndSize) {
            Result<std::string> record = reads.Read(at, kZip64EndSize);
            if (!record)
                return record.status();
            applied = ApplyZip64End(*record, wide);
        }
        if (applied) {
            end = std::move(wide);
            return at - stored;
        }
        if (!firstFailure)
            firstFailure = std::move(applied);
    }
    return *firstFailure;
}

// The directory that the end record at `at` of tail describes, read and
// decoded, with every entry's local record: what a reader that takes this
// end record reads.
Result<ZipDirectory> ReadDirectoryFor(ArchiveReads& reads, std::string_view tail, std::size_t at,
                                      std::uint64_t tailOffset, const StopRequested& stop, LocalDamage damage)
{
    Result<EndOfDirectory> end = ParseEndRecordAt(tail, at, tailOffset);
    if (!end)
        return end.status();
    std::optional<std::uint64_t> locatorBase;
    if (end->zip64) {
        EndOfDirectory wide = *end;
        Result<std::uint64_t> applied = ApplyZip64Record(reads, wide);
        if (reads.Failed())
            return applied.status();
        if (applied) {
            *end = std::move(wide);
            locatorBase = *applied;
        } else if (EndRecordNeedsZip64(*end)) {
            return applied.status();
        } else if (!end->oneDisk) {
            return Status::Failure(std::string(kSeveralDisks));
        } else {
            // What looks like a locator is the end of the directory's last
            // record; the end record holds every value itself.
            end->zip64 = false;
            end->endRecordsOffset = end->endOffset;
        }
    }
    ZipDirectory directory;
    directory.fileSize = reads.FileSize();
    if (end->directorySize > end->endRecordsOffset)
        return Status::Failure(std::string(kDirectoryEndMisplaced));
    directory.directoryStart = end->endRecordsOffset - end->directorySize;
    if (directory.directoryStart < end->directoryOffset)
        return Status::Failure(std::string(kDirectoryEndMisplaced));
    // Offsets stored relative to the archive's own start, with a program
    // put in front of it afterwards: all of them move by the same amount.
    directory.base = directory.directoryStart - end->directoryOffset;
    if (locatorBase && *locatorBase != directory.base)
        return Status::Failure(std::string(kDirectoryEndMisplaced));

    Result<std::string> bytes = reads.Read(directory.directoryStart, static_cast<std::size_t>(end->directorySize));
    if (!bytes)
        return bytes.status();
    if (bytes->size() != end->directorySize)
        return Status::Failure(std::string(kArchiveEndsInDirectory));
    directory.bytes.assign(bytes->begin(), bytes->end());
    Result<std::vector<CentralRecord>> records = ParseCentralDirectory(
        std::string_view(directory.bytes.data(), directory.bytes.size()), end->entries, !end->zip64);
    if (!records)
        return records.status();
    directory.records = std::move(*records);
    // Without entries nothing shows that the offsets count from elsewhere.
    if (directory.records.empty() && directory.base != 0)
        return Status::Failure(std::string(kDirectoryEndMisplaced));
    directory.leadingSize = directory.directoryStart;
    for (std::size_t index = 0; index < directory.records.size(); ++index) {
        CentralRecord& record = directory.records[index];
        if (record.localOffset > directory.directoryStart - directory.base)
            return Status::Failure(EntryLabel(record, index) + ": " + std::string(kPointsOutsideEntries));
        record.localOffset += directory.base;
        directory.leadingSize = std::min(directory.leadingSize, record.localOffset);
    }
    directory.end = std::move(*end);
    if (Status local = ReadLocalRecords(reads, directory, stop, damage); !local)
        return local;
    return directory;
}

// The end record that readers take is the last one; an end record whose
// comment holds it may be the archive's (the last one then belongs to its
// comment). Each of them that describes a whole archive is a reading some
// reader makes: exactly one may.
Result<ZipDirectory> ChooseDirectory(ArchiveReads& reads, std::string_view tail, std::uint64_t tailOffset,
                                     const StopRequested& stop, LocalDamage damage)
{
    const std::vector<std::size_t> signatures = EndSignatures(tail);
    if (signatures.empty())
        return Status::Failure(std::string(kNoEndRecord));
    const std::size_t last = signatures.front();
    std::vector<std::size_t> holders;
    for (std::size_t i = 1; i < signatures.size(); ++i)
        if (InCommentOf(tail, signatures[i], last))
            holders.push_back(signatures[i]);

    std::optional<ZipDirectory> chosen;
    std::size_t chosenAt = last;
    Status lastFailure = Status::Ok();
    std::optional<Status> outermostFailure;
    for (std::size_t i = 0; i <= holders.size(); ++i) {
        const std::size_t at = i == 0 ? last : holders[i - 1];
        Result<ZipDirectory> read = ReadDirectoryFor(reads, tail, at, tailOffset, stop, damage);
        if (reads.Failed() || read.message() == kStopped)
            return read.status();
        if (!read) {
            if (i == 0)
                lastFailure = read.status();
            else
                outermostFailure = read.status();
            continue;
        }
        if (chosen)
            return Status::Failure(std::string(kEndRecordsDisagreeAt) + std::to_string(tailOffset + at) +
                                   std::string(kAndInItsComment) + std::to_string(tailOffset + chosenAt) +
                                   std::string(kReadersDisagree));
        chosen = std::move(*read);
        chosenAt = at;
    }
    if (!chosen)
        return outermostFailure ? *outermostFailure : lastFailure;
    return std::move(*chosen);
}

} // namespace

std::string EntryLabel(const CentralRecord& record, std::size_t index)
{
    return "entry " + std::to_string(index + 1) + " (" + std::string(record.name) + ")";
}

Status ReadFileAt(int fd, std::uint64_t offset, std::size_t size, char* into, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(std::string(kCannotReadArchiveAt) + std::to_string(offset + got) + ": " +
                                   ErrnoText(errno));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

bool IsReadFailure(const Status& failure)
{
    return !failure.ok() && failure.message().find(kCannotReadArchiveAt) != std::string::npos;
}

Result<ZipDirectory> ReadZipDirectory(int archive, const StopRequested& stop, LocalDamage damage)
{
    struct stat info {};
    if (::fstat(archive, &info) != 0)
        return Status::Failure(std::string(kCannotReadArchive) + ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status::Failure(std::string(kArchiveNotRegularFile));
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (fileSize < kEndSize)
        return Status::Failure(std::string(kTooShortForZip));

    ArchiveReads reads(archive, fileSize);
    const std::size_t tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(fileSize, kEndSize + kMaxCommentSize + kZip64LocatorSize + kMaxTrailing));
    const std::uint64_t tailOffset = fileSize - tailSize;
    Result<std::string> tail = reads.Read(tailOffset, tailSize);
    if (!tail)
        return tail.status();
    Result<ZipDirectory> directory = ChooseDirectory(reads, *tail, tailOffset, stop, damage);
    if (!directory)
        return directory.status();
    if (Status covered = CheckUncoveredBytes(reads, *directory); !covered)
        return covered;
    return directory;
}

std::vector<EntrySpan> SpansOf(const ZipDirectory& directory, const std::vector<std::size_t>& chosen)
{
    std::vector<bool> wanted(directory.records.size(), false);
    for (const std::size_t index : chosen)
        wanted[index] = true;
    std::vector<EntrySpan> spans;
    spans.reserve(chosen.size());
    for (const EntrySpan& span : directory.spans)
        if (wanted[span.record])
            spans.push_back(span);
    return spans;
}

} // namespace vorlane
