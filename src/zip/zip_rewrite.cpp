#include "zip/zip_rewrite.h"

#include "sys/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace vorlane {
namespace {

using namespace zip;

constexpr std::size_t kLongestDescriptor = 24;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::uint64_t kStopCheckEvery = 256;

Status ReadAt(int fd, std::uint64_t offset, std::size_t size, char* into, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure("cannot read the archive: " + ErrnoText(errno));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

// Reads up to size bytes (fewer only at the end of the file).
Result<std::string> ReadUpTo(int fd, std::uint64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    std::size_t got = 0;
    if (Status read = ReadAt(fd, offset, size, bytes.data(), got); !read)
        return read;
    bytes.resize(got);
    return bytes;
}

Status WriteAt(int fd, std::uint64_t offset, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure("cannot write the new archive: " + ErrnoText(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

// Copies byte ranges between two files in the kernel where it can, else
// through a buffer (another file system, an old kernel, a special file).
class RangeCopier {
public:
    RangeCopier(int source, int target) : m_source(source), m_target(target) {}

    Status Copy(std::uint64_t from, std::uint64_t to, std::uint64_t length)
    {
        while (length > 0 && m_inKernel) {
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
                return Status::Failure("cannot copy within the archive: " + ErrnoText(errno));
            if (n == 0)
                return Status::Failure("the archive ends inside an entry");
            from += static_cast<std::uint64_t>(n);
            to += static_cast<std::uint64_t>(n);
            length -= static_cast<std::uint64_t>(n);
        }
        while (length > 0) {
            if (m_block.empty())
                m_block.resize(kCopyBlock);
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_block.size()));
            std::size_t got = 0;
            if (Status read = ReadAt(m_source, from, want, m_block.data(), got); !read)
                return read;
            if (got != want)
                return Status::Failure("the archive ends inside an entry");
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
    bool m_inKernel = true;
    std::vector<char> m_block;
};

// The bytes one kept entry occupies in the source, its local record.
struct Span {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::size_t record = 0; // index in the directory
};

std::string Label(const CentralRecord& record, std::size_t index)
{
    return "entry " + std::to_string(index + 1) + " (" + std::string(record.name) + ")";
}

// Reads the small pieces around entries (local headers, data descriptors)
// through one window of the file, so that neighbouring entries cost one read.
class WindowReader {
public:
    explicit WindowReader(int fd) : m_fd(fd) {}

    // Up to size bytes at offset (fewer only at the end of the file).
    Result<std::string_view> Read(std::uint64_t offset, std::size_t size)
    {
        if (offset < m_start || offset + size > m_start + m_bytes.size()) {
            Result<std::string> window = ReadUpTo(m_fd, offset, std::max(size, kWindow));
            if (!window)
                return window.status();
            m_start = offset;
            m_bytes = std::move(*window);
        }
        const std::size_t from = static_cast<std::size_t>(offset - m_start);
        return std::string_view(m_bytes).substr(from, size);
    }

private:
    static constexpr std::size_t kWindow = std::size_t{64} * 1024;
    int m_fd;
    std::uint64_t m_start = 0;
    std::string m_bytes;
};

// The local record of a central record: header, data and data descriptor,
// all before the central directory (at limit).
Result<Span> LocalSpan(WindowReader& reader, const CentralRecord& record, std::size_t index, std::uint64_t limit)
{
    const auto failure = [&](const std::string& what) { return Status::Failure(Label(record, index) + ": " + what); };
    if (record.localOffset >= limit || limit - record.localOffset < kLocalHeaderSize)
        return failure("it points outside the archive's entries");
    Result<std::string_view> fixed = reader.Read(record.localOffset, kLocalHeaderSize);
    if (!fixed)
        return fixed.status();
    Result<LocalHeader> header = ParseLocalHeaderStart(*fixed);
    if (!header)
        return failure(header.message());
    if (header->headerSize > limit - record.localOffset)
        return failure("its local header runs into the central directory");
    Result<std::string_view> rest =
        reader.Read(record.localOffset + kLocalHeaderSize, header->headerSize - kLocalHeaderSize);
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
        Result<std::string_view> following = reader.Read(end, room);
        if (!following)
            return following.status();
        Result<std::size_t> descriptor = DataDescriptorSize(*following, record, *header);
        if (!descriptor)
            return failure(descriptor.message());
        end += *descriptor;
    }
    return Span{record.localOffset, end - record.localOffset, index};
}

} // namespace

Result<ZipDirectory> ReadZipDirectory(int archive)
{
    struct stat info {};
    if (::fstat(archive, &info) != 0)
        return Status::Failure("cannot read the archive: " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status::Failure("the archive is not a regular file");
    ZipDirectory directory;
    directory.fileSize = static_cast<std::uint64_t>(info.st_size);

    const std::size_t tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(directory.fileSize, kEndSize + kMaxCommentSize + kZip64LocatorSize));
    const std::uint64_t tailOffset = directory.fileSize - tailSize;
    Result<std::string> tail = ReadUpTo(archive, tailOffset, tailSize);
    if (!tail)
        return tail.status();
    Result<EndOfDirectory> end = ParseEndRecord(*tail, tailOffset);
    if (!end)
        return end.status();
    if (end->zip64) {
        if (end->zip64EndOffset > directory.fileSize || directory.fileSize - end->zip64EndOffset < kZip64EndSize)
            return Status::Failure("the ZIP64 locator points outside the archive");
        Result<std::string> record = ReadUpTo(archive, end->zip64EndOffset, kZip64EndSize);
        if (!record)
            return record.status();
        if (Status applied = ApplyZip64End(*record, *end); !applied)
            return applied;
    }
    if (end->directoryOffset > end->endRecordsOffset ||
        end->endRecordsOffset - end->directoryOffset != end->directorySize)
        return Status::Failure("the central directory does not end where the end records begin");

    directory.end = std::move(*end);
    directory.bytes.resize(static_cast<std::size_t>(directory.end.directorySize));
    std::size_t got = 0;
    if (Status read =
            ReadAt(archive, directory.end.directoryOffset, directory.bytes.size(), directory.bytes.data(), got);
        !read)
        return read;
    if (got != directory.bytes.size())
        return Status::Failure("the archive ends inside its central directory");
    Result<std::vector<CentralRecord>> records =
        ParseCentralDirectory(std::string_view(directory.bytes.data(), directory.bytes.size()), directory.end.entries);
    if (!records)
        return records.status();
    directory.records = std::move(*records);
    return directory;
}

Result<RewriteFigures> RewriteArchive(int source, int target, const RemovesEntry& removes, const StopRequested& stop)
{
    Result<ZipDirectory> read = ReadZipDirectory(source);
    if (!read)
        return read.status();
    const ZipDirectory& directory = *read;
    const std::string_view directoryBytes(directory.bytes.data(), directory.bytes.size());
    const auto stopped = [&](std::uint64_t step) { return step % kStopCheckEvery == 0 && stop && stop(); };

    RewriteFigures figures;
    std::vector<Span> spans;
    std::vector<bool> kept(directory.records.size(), false);
    WindowReader reader(source);
    for (std::size_t index = 0; index < directory.records.size(); ++index) {
        if (stopped(index))
            return Status::Failure(std::string(kRewriteStopped));
        const CentralRecord& record = directory.records[index];
        if (removes(record.name)) {
            ++figures.entriesRemoved;
            figures.bytesRemoved += record.uncompressedSize;
            continue;
        }
        Result<Span> span = LocalSpan(reader, record, index, directory.end.directoryOffset);
        if (!span)
            return span.status();
        spans.push_back(*span);
        kept[index] = true;
    }
    figures.entriesKept = spans.size();

    // In file order, kept records may not share bytes; each one moves down
    // by what was left out before it, so no offset grows.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    std::vector<std::uint64_t> newOffsets(directory.records.size());
    std::uint64_t written = 0;
    std::uint64_t previousEnd = 0;
    for (const Span& span : spans) {
        if (span.start < previousEnd)
            return Status::Failure(Label(directory.records[span.record], span.record) +
                                   " overlaps the entry before it");
        previousEnd = span.start + span.length;
        newOffsets[span.record] = written;
        written += span.length;
    }

    // Neighbouring kept records go in one copy.
    RangeCopier copier(source, target);
    std::uint64_t out = 0;
    for (std::size_t first = 0; first < spans.size();) {
        if (stopped(first))
            return Status::Failure(std::string(kRewriteStopped));
        std::size_t last = first;
        while (last + 1 < spans.size() && spans[last + 1].start == spans[last].start + spans[last].length &&
               last + 1 - first < kStopCheckEvery)
            ++last;
        const std::uint64_t length = spans[last].start + spans[last].length - spans[first].start;
        if (Status copied = copier.Copy(spans[first].start, out, length); !copied)
            return copied;
        out += length;
        first = last + 1;
    }

    std::string centralDirectory;
    centralDirectory.reserve(directory.bytes.size());
    for (std::size_t index = 0; index < directory.records.size(); ++index) {
        if (!kept[index])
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
    centralDirectory += EndRecords(figures.entriesKept, directorySize, out, directory.end.comment);
    if (Status done = WriteAt(target, out, centralDirectory); !done)
        return done;
    figures.archiveSize = out + centralDirectory.size();
    return figures;
}

} // namespace vorlane
