#include "zip/zip_reader.h"

#include "sys/file_ops.h"
#include "zip/zip_texts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vorlane {
namespace {

using namespace zip;

// Bytes after the end record that are still looked past (padding to a
// block size, appended junk).
constexpr std::size_t kMaxTrailing = std::size_t{64} * 1024;
constexpr std::size_t kEndCandidates = 8;
constexpr std::size_t kLongestDescriptor = 24;
constexpr std::uint64_t kStopCheckEvery = 4096;

Result<std::string> ReadUpTo(int fd, std::uint64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    std::size_t got = 0;
    if (Status read = ReadFileAt(fd, offset, size, bytes.data(), got); !read)
        return read;
    bytes.resize(got);
    return bytes;
}

// The directory that the end record at `at` of tail describes, read and decoded.
Status ReadDirectoryFor(int archive, std::string_view tail, std::size_t at, std::uint64_t tailOffset,
                        ZipDirectory& directory)
{
    Result<EndOfDirectory> end = ParseEndRecordAt(tail, at, tailOffset);
    if (!end)
        return end.status();
    if (end->zip64) {
        EndOfDirectory wide = *end;
        Status applied = Status::Failure(std::string(kZip64LocatorOutside));
        if (wide.zip64EndOffset <= directory.fileSize && directory.fileSize - wide.zip64EndOffset >= kZip64EndSize) {
            Result<std::string> record = ReadUpTo(archive, wide.zip64EndOffset, kZip64EndSize);
            if (!record)
                return record.status();
            applied = ApplyZip64End(*record, wide);
        }
        if (applied) {
            *end = std::move(wide);
        } else if (EndRecordNeedsZip64(*end)) {
            return applied;
        } else {
            // What looks like a locator is the end of the directory's last
            // record; the end record holds every value itself.
            end->zip64 = false;
            end->endRecordsOffset = end->endOffset;
        }
    }
    if (end->directorySize > end->endRecordsOffset)
        return Status::Failure(std::string(kDirectoryEndMisplaced));
    directory.directoryStart = end->endRecordsOffset - end->directorySize;
    if (directory.directoryStart < end->directoryOffset ||
        (end->zip64 && directory.directoryStart != end->directoryOffset))
        return Status::Failure(std::string(kDirectoryEndMisplaced));
    // Offsets stored relative to the archive's own start, with a program
    // put in front of it afterwards: all of them move by the same amount.
    directory.base = directory.directoryStart - end->directoryOffset;

    directory.bytes.resize(static_cast<std::size_t>(end->directorySize));
    std::size_t got = 0;
    if (Status read =
            ReadFileAt(archive, directory.directoryStart, directory.bytes.size(), directory.bytes.data(), got);
        !read)
        return read;
    if (got != directory.bytes.size())
        return Status::Failure(std::string(kArchiveEndsInDirectory));
    Result<std::vector<CentralRecord>> records = ParseCentralDirectory(
        std::string_view(directory.bytes.data(), directory.bytes.size()), end->entries, !end->zip64);
    if (!records)
        return records.status();
    directory.records = std::move(*records);
    directory.leadingSize = directory.directoryStart;
    for (CentralRecord& record : directory.records) {
        record.localOffset += directory.base;
        directory.leadingSize = std::min(directory.leadingSize, record.localOffset);
    }
    directory.end = std::move(*end);
    return Status::Ok();
}

// Reads the local headers of entries in file order with few, small reads:
// a header alone, or with the headers that follow it closely (tiny entries).
class HeaderReader {
public:
    struct Slot {
        std::uint64_t start = 0;
        std::size_t expected = 0; // header and the descriptor that may follow, as the central record suggests
    };

    HeaderReader(int fd, std::vector<Slot> slots) : m_fd(fd), m_slots(std::move(slots)) {}

    // size bytes at offset, up to the end of the file; slot is the entry
    // being read, whose followers may share the read.
    Result<std::string_view> Read(std::uint64_t offset, std::size_t size, std::size_t slot)
    {
        if (offset < m_start || offset + size > m_start + m_bytes.size()) {
            std::uint64_t until = offset + size;
            for (std::size_t next = slot + 1; next < m_slots.size(); ++next) {
                const Slot& following = m_slots[next];
                if (following.start < until || following.start - until > kCloseGap ||
                    following.start + following.expected - offset > kLongestRead)
                    break;
                until = following.start + following.expected;
            }
            Result<std::string> read = ReadUpTo(m_fd, offset, static_cast<std::size_t>(until - offset));
            if (!read)
                return read.status();
            m_start = offset;
            m_bytes = std::move(*read);
        }
        const std::size_t from = static_cast<std::size_t>(offset - m_start);
        return std::string_view(m_bytes).substr(from, size);
    }

private:
    static constexpr std::uint64_t kCloseGap = 2048;
    static constexpr std::uint64_t kLongestRead = std::uint64_t{64} * 1024;
    int m_fd;
    std::vector<Slot> m_slots;
    std::uint64_t m_start = 0;
    std::string m_bytes;
};

// The local record of a central record, all before the central directory (at limit).
Result<EntrySpan> LocalSpan(HeaderReader& reader, std::size_t slot, const CentralRecord& record, std::size_t index,
                            std::uint64_t limit)
{
    const auto failure = [&](const std::string& what) {
        return Status::Failure(EntryLabel(record, index) + ": " + what);
    };
    if (record.localOffset >= limit || limit - record.localOffset < kLocalHeaderSize)
        return failure("it points outside the archive's entries");
    Result<std::string_view> fixed = reader.Read(record.localOffset, kLocalHeaderSize, slot);
    if (!fixed)
        return fixed.status();
    Result<LocalHeader> header = ParseLocalHeaderStart(*fixed);
    if (!header)
        return failure(header.message());
    if (header->headerSize > limit - record.localOffset)
        return failure("its local header runs into the central directory");
    Result<std::string_view> rest =
        reader.Read(record.localOffset + kLocalHeaderSize, header->headerSize - kLocalHeaderSize, slot);
    if (!rest)
        return rest.status();
    if (Status checked = CheckLocalHeaderRest(*rest, record, *header); !checked)
        return failure(checked.message());

    const std::uint64_t dataStart = record.localOffset + header->headerSize;
    if (record.compressedSize > limit - dataStart)
        return failure("its data runs into the central directory");
    std::uint64_t end = dataStart + record.compressedSize;
    if (header->flags & kFlagDataDescriptor) {
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(kLongestDescriptor, limit - end));
        Result<std::string_view> following = reader.Read(end, room, slot);
        if (!following)
            return following.status();
        Result<std::size_t> descriptor = DataDescriptorSize(*following, record, *header);
        if (!descriptor)
            return failure(descriptor.message());
        end += *descriptor;
    }
    return EntrySpan{record.localOffset, end - record.localOffset, dataStart, index};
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
            return Status::Failure(std::string(kCannotReadArchive) + ErrnoText(errno));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

Result<ZipDirectory> ReadZipDirectory(int archive)
{
    struct stat info {};
    if (::fstat(archive, &info) != 0)
        return Status::Failure(std::string(kCannotReadArchive) + ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status::Failure(std::string(kArchiveNotRegularFile));
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (fileSize < kEndSize)
        return Status::Failure(std::string(kTooShortForZip));

    const std::size_t tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(fileSize, kEndSize + kMaxCommentSize + kZip64LocatorSize + kMaxTrailing));
    const std::uint64_t tailOffset = fileSize - tailSize;
    Result<std::string> tail = ReadUpTo(archive, tailOffset, tailSize);
    if (!tail)
        return tail.status();
    // The likeliest end record first; a candidate that does not lead to a
    // whole directory gives way to the next, and the first one's failure is
    // what the user is told.
    std::optional<Status> firstFailure;
    for (const std::size_t at : EndRecordCandidates(*tail, kEndCandidates)) {
        ZipDirectory directory;
        directory.fileSize = fileSize;
        Status read = ReadDirectoryFor(archive, *tail, at, tailOffset, directory);
        if (read)
            return directory;
        if (!firstFailure)
            firstFailure = std::move(read);
    }
    if (firstFailure)
        return *firstFailure;
    return Status::Failure(std::string(kNoEndRecord));
}

Result<std::vector<EntrySpan>> ReadLocalRecords(int archive, const ZipDirectory& directory,
                                                const std::vector<std::size_t>& chosen, const StopRequested& stop)
{
    std::vector<std::size_t> order = chosen;
    std::sort(order.begin(), order.end(), [&directory](std::size_t a, std::size_t b) {
        return directory.records[a].localOffset < directory.records[b].localOffset;
    });
    std::vector<HeaderReader::Slot> slots;
    slots.reserve(order.size());
    for (const std::size_t index : order) {
        const CentralRecord& record = directory.records[index];
        const std::size_t expected = kLocalHeaderSize + record.name.size() + (record.size - kCentralHeaderSize) +
                                     ((record.flags & kFlagDataDescriptor) ? kLongestDescriptor : 0);
        slots.push_back({record.localOffset, expected});
    }
    HeaderReader reader(archive, std::move(slots));

    std::vector<EntrySpan> spans;
    spans.reserve(order.size());
    std::uint64_t previousEnd = 0;
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        if (slot % kStopCheckEvery == 0 && stop && stop())
            return Status::Failure(std::string(kStopped));
        const std::size_t index = order[slot];
        Result<EntrySpan> span = LocalSpan(reader, slot, directory.records[index], index, directory.directoryStart);
        if (!span)
            return span.status();
        if (span->start < previousEnd)
            return Status::Failure(EntryLabel(directory.records[index], index) + " overlaps the entry before it");
        previousEnd = span->start + span->length;
        spans.push_back(*span);
    }
    return spans;
}

} // namespace vorlane
