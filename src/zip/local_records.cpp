#include "zip/local_records.h"

#include "sys/usable_cores.h"
#include "zip/zip_reader.h"
#include "zip/zip_texts.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace vorlane {
namespace {

using namespace zip;

constexpr std::size_t kLongestDescriptor = 24;
constexpr std::uint64_t kStopCheckEvery = 4096;
// Archives of fewer entries are read by one thread: starting more costs more
// than it saves.
constexpr std::size_t kEntriesPerThread = 4096;

// Reads the local headers of entries in file order with few reads: one read
// takes a header with what its central record says follows it (name, extra
// field, a descriptor of empty data), and the headers after it as long as
// each lies close to the one before and the read stays bounded.
class HeaderReader {
public:
    struct Slot {
        std::uint64_t start = 0;
        std::size_t expected = 0; // header and the descriptor that may follow, as the central record suggests
    };

    // Reads the headers of slots; only those of the slots before end share a read.
    HeaderReader(ArchiveReads& reads, const std::vector<Slot>& slots, std::size_t end)
        : m_reads(reads), m_slots(slots), m_end(end), m_buffer(kLongestRead)
    {
    }

    // size bytes at offset, up to the end of the file; slot is the entry
    // being read, whose followers may share the read.
    Result<std::string_view> Read(std::uint64_t offset, std::size_t size, std::size_t slot)
    {
        if (offset < m_start || offset + size > m_start + m_length) {
            const Slot& own = m_slots[slot];
            std::uint64_t until = offset + size;
            if (own.start + own.expected > until && own.start + own.expected - offset <= kLongestRead)
                until = own.start + own.expected;
            for (std::size_t next = slot + 1; next < m_end; ++next) {
                const Slot& following = m_slots[next];
                if (following.start < until || following.start - until > kCloseGap ||
                    following.start + following.expected - offset > kLongestRead)
                    break;
                until = following.start + following.expected;
            }
            const auto length = static_cast<std::size_t>(until - offset);
            if (length > m_buffer.size())
                m_buffer.resize(length);
            Result<std::size_t> read = m_reads.ReadInto(offset, length, m_buffer.data());
            if (!read)
                return read.status();
            m_start = offset;
            m_length = *read;
        }
        const auto from = static_cast<std::size_t>(offset - m_start);
        return std::string_view(m_buffer.data(), m_length).substr(from, size);
    }

private:
    // Copying a gap of about a page costs what a read of its own does; more
    // costs more (measured on archives of 1 KB and 5 KB entries).
    static constexpr std::uint64_t kCloseGap = std::uint64_t{4} * 1024;
    static constexpr std::uint64_t kLongestRead = std::uint64_t{64} * 1024;
    ArchiveReads& m_reads;
    const std::vector<Slot>& m_slots;
    std::size_t m_end;
    std::vector<char> m_buffer; // reused: no read allocates or clears
    std::uint64_t m_start = 0;
    std::size_t m_length = 0;
};

// The local record of a central record, all before the central directory (at limit).
Result<EntrySpan> LocalSpan(HeaderReader& reader, std::size_t slot, const CentralRecord& record, std::size_t index,
                            std::uint64_t limit)
{
    // Puts the entry's label before what is wrong with it. Failed reads are returned without it,
    // as they say nothing about the entry.
    const auto failure = [&](const std::string& what) {
        return Status::Failure(EntryLabel(record, index) + ": " + what);
    };
    // The first test keeps the subtraction in the second from wrapping.
    if (record.localOffset >= limit || limit - record.localOffset < kLocalHeaderSize)
        return failure(std::string(kPointsOutsideEntries));
    Result<std::string_view> fixed = reader.Read(record.localOffset, kLocalHeaderSize, slot);
    if (!fixed)
        return fixed.status();
    Result<LocalHeader> header = ParseLocalHeaderStart(*fixed);
    if (!header)
        return failure(header.message());
    if (header->headerSize > limit - record.localOffset)
        return failure(std::string(kLocalHeaderRunsIntoDirectory));
    Result<std::string_view> rest =
        reader.Read(record.localOffset + kLocalHeaderSize, header->headerSize - kLocalHeaderSize, slot);
    if (!rest)
        return rest.status();
    if (Status checked = CheckLocalHeaderRest(*rest, record, *header); !checked)
        return failure(checked.message());

    // The header was found to fit before limit, so dataStart is at most limit and the subtractions
    // below cannot wrap.
    const std::uint64_t dataStart = record.localOffset + header->headerSize;
    if (record.compressedSize > limit - dataStart)
        return failure(std::string(kDataRunsIntoDirectory));
    std::uint64_t end = dataStart + record.compressedSize;
    if (header->flags & kFlagDataDescriptor) {
        // The descriptor's form is not known yet, so the longest is asked for, but not beyond the
        // directory: with 10 bytes left before it, room is 10.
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

Status ReadLocalRecords(ArchiveReads& reads, ZipDirectory& directory, const StopRequested& stop, LocalDamage damage)
{
    std::vector<std::size_t> order(directory.records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto inFileOrder = [&directory](std::size_t a, std::size_t b) {
        return directory.records[a].localOffset < directory.records[b].localOffset;
    };
    // Writers list entries in file order; a directory in another order is sorted.
    if (!std::is_sorted(order.begin(), order.end(), inFileOrder))
        std::stable_sort(order.begin(), order.end(), inFileOrder);
    std::vector<HeaderReader::Slot> slots;
    slots.reserve(order.size());
    for (const std::size_t index : order) {
        const CentralRecord& record = directory.records[index];
        const std::size_t expected = kLocalHeaderSize + record.name.size() + (record.size - kCentralHeaderSize) +
                                     ((record.flags & kFlagDataDescriptor) ? kLongestDescriptor : 0);
        slots.push_back({record.localOffset, expected});
    }
    // Each thread reads the headers of a run of entries in file order; the
    // order of the file decides what is told, as if one thread read them all.
    std::vector<std::optional<Result<EntrySpan>>> found(order.size());
    // The caller's stop request is asked by one thread at a time; once it
    // said stop, every thread stops.
    std::mutex asking;
    bool halted = false;
    const auto stopRequested = [&] {
        const std::lock_guard<std::mutex> lock(asking);
        if (!halted && stop && stop())
            halted = true;
        return halted;
    };
    const auto readRun = [&](std::size_t from, std::size_t to) {
        HeaderReader reader(reads, slots, to);
        for (std::size_t slot = from; slot < to; ++slot) {
            if ((slot - from) % kStopCheckEvery == 0 && stopRequested())
                return;
            const std::size_t index = order[slot];
            found[slot] = LocalSpan(reader, slot, directory.records[index], index, directory.directoryStart);
            // What follows a failed read is never looked at.
            if (!*found[slot] && IsReadFailure(found[slot]->status()))
                return;
        }
    };
    const std::size_t runs = std::clamp<std::size_t>(order.size() / kEntriesPerThread, 1, std::max(1u, UsableCores()));
    {
        std::vector<std::jthread> threads;
        for (std::size_t run = 1; run < runs; ++run)
            threads.emplace_back(readRun, order.size() * run / runs, order.size() * (run + 1) / runs);
        readRun(0, order.size() / runs);
    }

    std::vector<EntrySpan> spans;
    spans.reserve(order.size());
    std::uint64_t previousEnd = 0;
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        if (!found[slot]) // not read: a stop request, or a failed read before it
            return Status::Failure(std::string(kStopped));
        const std::size_t index = order[slot];
        Result<EntrySpan>& span = *found[slot];
        if (!span && (damage == LocalDamage::Refuse || IsReadFailure(span.status())))
            return span.status();
        if (!span) {
            directory.damaged.push_back({index, span.message()});
            continue;
        }
        if (span->start < previousEnd) {
            std::string overlap = EntryLabel(directory.records[index], index) + std::string(kOverlapsEntryBefore);
            if (damage == LocalDamage::Refuse)
                return Status::Failure(std::move(overlap));
            if (directory.overlap.empty())
                directory.overlap = std::move(overlap);
            continue;
        }
        previousEnd = span->start + span->length;
        spans.push_back(*span);
    }
    directory.spans = std::move(spans);
    std::sort(directory.damaged.begin(), directory.damaged.end(),
              [](const LocalRecordDamage& a, const LocalRecordDamage& b) { return a.record < b.record; });
    return Status::Ok();
}

} // namespace vorlane
