/*
 * Checks entries' data by decompressing it and comparing size and CRC-32 with the central
 * directory, on a pool of worker threads. One thread calls Add for the entries and then Finish;
 * Add gathers them into batches, Flush queues a batch, and a worker takes it, checks it without
 * the lock and merges its results under it. Queue, results and busy count share one mutex, while
 * the batch being gathered belongs to the calling thread. Tasks point at the caller's records, so
 * these must outlive the verifier. VerifyArchive runs the whole path for one archive and adds the
 * damage found in its records.
 */
#include "zip/zip_verify.h"

#include "sys/usable_cores.h"
#include "zip/entry_decoder.h"
#include "zip/zip_texts.h"

#include <libdeflate.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

namespace vorlane {
namespace {

using namespace zip;

constexpr std::size_t kReadPiece = std::size_t{256} * 1024;
// A batch is queued on whichever limit comes first: 256 entries of 1 KiB go at 256 KiB, while one
// entry of 5 MiB goes at once, with those gathered before it.
constexpr std::size_t kBatchEntries = 256;
constexpr std::uint64_t kBatchBytes = std::uint64_t{1} << 20;
constexpr std::uint16_t kFlagEncrypted = 1;
constexpr std::uint16_t kMethodAes = 99;
// Deflated entries up to these sizes are inflated whole (libdeflate, about
// twice as fast as zlib's stream); larger ones, and other methods, as a
// stream, so a worker's memory stays within a few MiB whatever the archive
// holds.
constexpr std::uint64_t kWholeCompressed = std::uint64_t{1} << 20;
// Both limits must hold, as the output buffer grows to the recorded size before inflating: 10 KiB
// that claim to be 50 MiB go through the stream.
constexpr std::uint64_t kWholeSize = std::uint64_t{2} << 20;
// A batch whose entries lie within this many bytes is read in one piece, not
// an entry at a time (archives of many small entries); it bounds what a
// worker holds for it.
constexpr std::uint64_t kBatchSpan = std::uint64_t{512} << 10;

std::uint32_t Crc32Of(std::uint32_t crc, const char* bytes, std::size_t size)
{
    return ::libdeflate_crc32(crc, bytes, size);
}

// Fills from the last digit with the lowest four bits and keeps leading zeros: 0x2a gives
// 0000002a.
std::string Hex(std::uint32_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (std::size_t i = 0; i < 8; ++i)
        text[7 - i] = kDigits[(value >> (4 * i)) & 0xf];
    return text;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { ::libdeflate_free_decompressor(decompressor); }
};

// Why the data of an entry that CanVerifyData refuses is not checked.
std::string UnverifiedReason(const CentralRecord& record)
{
    // AES entries carry the encrypted flag too, so the method is tested first; the other way round
    // they would be reported as plain encrypted.
    if (record.method == kMethodAes)
        return std::string(kAesEncrypted);
    if (record.flags & kFlagEncrypted)
        return std::string(kEncrypted);
    return MethodName(record.method);
}

} // namespace

// One worker's buffers and whole-entry decompressor, and the bytes of the
// archive its batch lies in, where they were read in one piece.
struct EntryVerifier::Scratch {
    // Both buffers start at 256 KiB and grow for entries inflated whole, up to 1 MiB of input and
    // 2 MiB of output. They do not shrink again, so later streams work in the larger pieces.
    std::vector<char> input = std::vector<char>(kReadPiece);
    std::vector<char> output = std::vector<char>(kReadPiece);
    // Null when the allocation fails; Check then inflates small entries through the stream
    // decoder.
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> whole{::libdeflate_alloc_decompressor()};
    std::vector<char> span;
    std::uint64_t spanFrom = 0;
    std::size_t spanSize = 0; // what the read gave; 0: no span

    // Reads as ReadFileAt does, from the span where it holds the bytes.
    Status ReadAt(int archive, std::uint64_t offset, std::size_t size, char* into, std::size_t& got) const
    {
        // The whole range must lie in what was read. With a span of 1000 bytes from 5000, 200
        // bytes at 5700 are copied, while 400 bytes at 5700 end at 6100 and go to the file.
        if (offset >= spanFrom && offset + size <= spanFrom + spanSize) {
            std::copy_n(span.data() + (offset - spanFrom), size, into);
            got = size;
            return Status::Ok();
        }
        return ReadFileAt(archive, offset, size, into, got);
    }

    // The batch's data in one read when it lies close together. A read that
    // ends early leaves the entries past its end to their own reads, which
    // tell where the archive ends; a read that fails is the batch's failure.
    Status ReadSpanOf(int archive, const std::vector<Task>& batch)
    {
        // Cleared first, so that an early return or a failed read leaves no bytes of the previous
        // batch to be taken for this one's.
        spanSize = 0;
        std::uint64_t from = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t to = 0;
        for (const Task& task : batch) {
            from = std::min(from, task.dataStart);
            to = std::max(to, task.dataStart + task.record->compressedSize);
        }
        // A lone entry gains nothing from a span. Gaps count as well: two entries of 1 KiB that
        // lie 600 KiB apart exceed the limit and are read one by one.
        if (batch.size() < 2 || to - from > kBatchSpan)
            return Status::Ok();
        span.resize(static_cast<std::size_t>(to - from));
        std::size_t got = 0;
        if (Status read = ReadFileAt(archive, from, span.size(), span.data(), got); !read)
            return read;
        spanFrom = from;
        spanSize = got;
        return Status::Ok();
    }
};

std::vector<std::string> UnverifiedLabels(const std::vector<UnverifiedEntry>& entries)
{
    std::vector<std::string> labels;
    labels.reserve(entries.size());
    for (const UnverifiedEntry& entry : entries)
        labels.push_back(entry.name + " (" + entry.reason + ")");
    return labels;
}

std::string MethodName(std::uint16_t method)
{
    switch (method) {
    case 0:
        return "stored";
    case 8:
        return "deflate";
    case 9:
        return "Deflate64";
    case 12:
        return "bzip2";
    case 14:
        return "LZMA";
    case 93:
        return "Zstandard";
    case 95:
        return "xz";
    case 98:
        return "PPMd";
    case 99:
        return "AES-encrypted";
    default:
        return "method " + std::to_string(method);
    }
}

bool CanVerifyData(const CentralRecord& record)
{
    return (record.flags & kFlagEncrypted) == 0 && (record.method == kMethodStored || DecodesMethod(record.method));
}

unsigned EntryVerifier::DefaultThreads() { return UsableCores(); }

EntryVerifier::EntryVerifier(int archive, unsigned threads, VerifyScope scope) : m_archive(archive), m_scope(scope)
{
    const unsigned count = threads == 0 ? DefaultThreads() : threads;
    for (unsigned i = 0; i < count; ++i)
        m_threads.emplace_back([this] { Work(); });
}

// Drops batches still queued and waits for those in work. The flags are set under the lock, or a
// worker between its test and its wait could miss the wake-up and join would hang.
EntryVerifier::~EntryVerifier()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_abandon = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

// An entry whose data cannot be checked is noted with its reason and does not count as checked.
// m_pending is touched without the lock, so Add and Finish belong on one thread.
void EntryVerifier::Add(const CentralRecord& record, const EntrySpan& span)
{
    if (!CanVerifyData(record)) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_unverified.emplace_back(span.record, UnverifiedEntry{std::string(record.name), UnverifiedReason(record)});
        return;
    }
    m_pending.push_back({&record, span.dataStart, span.record});
    m_pendingBytes += record.compressedSize;
    if (m_pending.size() >= kBatchEntries || m_pendingBytes >= kBatchBytes)
        Flush();
}

// Hands the gathered batch over, full or not; Finish calls it for the last entries, which would
// otherwise stay unchecked. One batch needs one worker, hence notify_one.
void EntryVerifier::Flush()
{
    if (m_pending.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(m_pending));
    }
    m_pending = {};
    m_pendingBytes = 0;
    m_wake.notify_one();
}

// Unreadable data ends the check under either scope, as it says nothing of the entry; damage ends
// it under FirstFailure and is collected otherwise.
bool EntryVerifier::Ends(Verdict::Kind kind) const
{
    return kind == Verdict::kUnreadable || (kind == Verdict::kDamaged && m_scope == VerifyScope::FirstFailure);
}

void EntryVerifier::Work()
{
    Scratch scratch;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_closing || !m_tasks.empty(); });
        if (m_abandon || m_tasks.empty()) {
            if (m_closing)
                return;
            continue;
        }
        const std::vector<Task> batch = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Once an entry ended the check, those after it in the directory need none.
        std::size_t endedAt = m_failure ? m_failure->index : std::numeric_limits<std::size_t>::max();
        // Raised before the lock is released, or Finish could see an empty queue and no busy
        // worker while this batch is still in work.
        ++m_busy;
        lock.unlock();
        std::uint64_t checked = 0;
        std::optional<DamagedEntry> failure;
        // A failed span read is charged to the batch's first entry. Entries with a lower index
        // than that are still checked, with reads of their own.
        if (Status read = scratch.ReadSpanOf(m_archive, batch); !read && batch.front().index < endedAt) {
            failure = DamagedEntry{batch.front().index, read.message()};
            endedAt = batch.front().index;
        }
        std::vector<DamagedEntry> damaged;
        for (const Task& task : batch) {
            // Skips the task but stays in the loop, because a batch follows the order of Add and a
            // later task may have a lower index. With endedAt 7, task 9 is skipped while task 5 is
            // still checked and can become the failure reported.
            if (task.index >= endedAt)
                continue;
            Verdict verdict = Check(task, scratch);
            if (Ends(verdict.kind)) {
                failure = DamagedEntry{task.index, std::move(verdict.message)};
                endedAt = task.index;
                continue;
            }
            ++checked;
            if (verdict.kind == Verdict::kDamaged)
                damaged.push_back({task.index, std::move(verdict.message)});
        }
        lock.lock();
        --m_busy;
        m_checked += checked;
        m_damaged.insert(m_damaged.end(), std::make_move_iterator(damaged.begin()),
                         std::make_move_iterator(damaged.end()));
        // The lowest index wins, so the failure reported does not depend on which worker finished
        // first: 5 replaces 7, and 9 does not.
        if (failure && (!m_failure || failure->index < m_failure->index))
            m_failure = std::move(failure);
        if (m_tasks.empty() && m_busy == 0)
            m_done.notify_all();
    }
}

EntryVerifier::Verdict EntryVerifier::Check(const Task& task, Scratch& scratch) const
{
    std::vector<char>& input = scratch.input;
    std::vector<char>& output = scratch.output;
    const CentralRecord& record = *task.record;
    const auto damaged = [&](const std::string& what) {
        return Verdict{Verdict::kDamaged, EntryLabel(record, task.index) + std::string(kEntryDamaged) + what};
    };
    const auto unreadable = [](const Status& status) { return Verdict{Verdict::kUnreadable, status.message()}; };
    const std::string size = std::to_string(record.uncompressedSize);
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    std::uint64_t offset = task.dataStart;
    std::uint64_t left = record.compressedSize;
    // The next piece of the data into input: how many bytes it holds, or a
    // failure to read (empty: the archive ends first).
    const auto readNext = [&]() -> Result<std::size_t> {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
        std::size_t got = 0;
        if (Status read = scratch.ReadAt(m_archive, offset, want, input.data(), got); !read)
            return read;
        // The empty message is the sign for the archive's end: readFailed turns it into damage of
        // the entry, while a message from ReadFileAt stays a read failure.
        if (got != want)
            return Status::Failure({});
        offset += got;
        left -= got;
        return got;
    };
    const auto readFailed = [&](const Status& status) {
        return status.message().empty() ? damaged(std::string(kEndsInsideData)) : unreadable(status);
    };
    if (record.method == kMethodStored) {
        if (record.compressedSize != record.uncompressedSize)
            return damaged(std::string(kStoredSizesDiffer));
        while (left > 0) {
            const Result<std::size_t> got = readNext();
            if (!got)
                return readFailed(got.status());
            crc = Crc32Of(crc, input.data(), *got);
        }
        // The loop read compressedSize bytes, which equals this size, so for stored data the
        // CRC-32 decides alone.
        produced = record.uncompressedSize;
    } else if (record.method == kMethodDeflate && record.compressedSize <= kWholeCompressed &&
               record.uncompressedSize <= kWholeSize && scratch.whole) {
        const auto packed = static_cast<std::size_t>(record.compressedSize);
        const auto whole = static_cast<std::size_t>(record.uncompressedSize);
        if (input.size() < packed)
            input.resize(packed);
        if (output.size() < whole)
            output.resize(whole);
        std::size_t got = 0;
        if (Status read = scratch.ReadAt(m_archive, offset, packed, input.data(), got); !read)
            return unreadable(read);
        if (got != packed)
            return damaged(std::string(kEndsInsideData));
        std::size_t used = 0;
        // Passing null for the actual size makes the library demand exactly whole bytes: an entry
        // of 100 that inflates to 90 gives SHORT_OUTPUT, one that inflates to 110 gives
        // INSUFFICIENT_SPACE.
        const libdeflate_result result = ::libdeflate_deflate_decompress_ex(scratch.whole.get(), input.data(), packed,
                                                                            output.data(), whole, &used, nullptr);
        if (result == LIBDEFLATE_SHORT_OUTPUT)
            return damaged(std::string(kDecompressesToFewer) + size);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
            return damaged(std::string(kDecompressesToMore) + size + std::string(kBytes));
        if (result != LIBDEFLATE_SUCCESS)
            return damaged(std::string(kIts) + MethodName(kMethodDeflate) + std::string(kCannotDecompress) +
                           std::string(kDataError));
        if (used != packed)
            return damaged(std::string(kCompressedEndsEarly));
        crc = Crc32Of(0, output.data(), whole);
        produced = whole;
    } else {
        Result<std::unique_ptr<EntryDecoder>> decoder = MakeEntryDecoder(record.method, record.uncompressedSize);
        if (!decoder)
            return unreadable(decoder.status());
        std::span<const char> pending;
        bool ended = false;
        while (!ended) {
            if (pending.empty() && left > 0) {
                const Result<std::size_t> got = readNext();
                if (!got)
                    return readFailed(got.status());
                pending = std::span<const char>(input.data(), *got);
            }
            const Result<EntryDecoder::Step> step = (*decoder)->Decode(pending, output, left == 0);
            if (!step)
                return damaged(step.message());
            pending = pending.subspan(step->used);
            crc = Crc32Of(crc, output.data(), step->made);
            produced += step->made;
            // Tested after each step, so an entry that inflates far beyond its recorded size is
            // stopped within one output buffer of it.
            if (produced > record.uncompressedSize)
                return damaged(std::string(kDecompressesToMore) + size + std::string(kBytes));
            ended = step->ended;
            // A decoder that neither takes nor gives has nothing more (it is
            // asked once more after the data ran out, for what it holds):
            // with all the data given, the data ended too soon; else it
            // takes no more of it.
            if (!ended && step->used == 0 && step->made == 0)
                return damaged(pending.empty() && left == 0
                                   ? std::string(kCompressedEndsTooSoon)
                                   : std::string(kIts) + MethodName(record.method) + std::string(kCannotDecompress) +
                                         std::string(kDataError));
        }
        if (left != 0 || !pending.empty())
            return damaged(std::string(kCompressedEndsEarly));
    }
    if (produced != record.uncompressedSize)
        return damaged(std::string(kDecompressesTo) + std::to_string(produced) + std::string(kBytesNot) + size);
    if (crc != record.crc)
        return damaged(std::string(kCrcIs) + Hex(crc) + std::string(kDirectorySays) + Hex(record.crc));
    return {};
}

Result<VerifyFindings> EntryVerifier::Finish(const StopRequested& stop)
{
    Flush();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!(m_tasks.empty() && m_busy == 0)) {
        // Wakes after 100 ms even without a notice, so stop is asked while a large entry is in
        // work.
        m_done.wait_for(lock, std::chrono::milliseconds(100));
        if (stop && stop()) {
            // Running checks are not broken off: the queue is emptied, and the destructor waits
            // for the batches in work.
            m_abandon = true;
            m_tasks.clear();
            return Status::Failure(std::string(kStopped));
        }
    }
    if (m_failure)
        return Status::Failure(m_failure->message);
    const auto byIndex = [](const auto& a, const auto& b) { return a.index < b.index; };
    // The unverified entries stand in the order of Add and the damaged ones in that of finishing
    // batches; sorting both by index gives the directory's order whatever the threads did.
    std::sort(m_unverified.begin(), m_unverified.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(m_damaged.begin(), m_damaged.end(), byIndex);
    VerifyFindings findings;
    findings.entriesChecked = m_checked;
    for (auto& [index, entry] : m_unverified)
        findings.unverified.push_back(std::move(entry));
    findings.damaged = std::move(m_damaged);
    return findings;
}

// With recordsOnly no entry's data is decompressed, and the findings hold just the record damage
// that ReadZipDirectory collected.
Result<ArchiveVerification> VerifyArchive(int archive, bool recordsOnly, unsigned threads, const StopRequested& stop)
{
    Result<ZipDirectory> read = ReadZipDirectory(archive, stop, LocalDamage::Collect);
    if (!read)
        return read.status();
    ArchiveVerification verification{std::move(*read), {}, {}};
    const ZipDirectory& directory = verification.directory;
    std::vector<DamagedEntry> damagedRecords;
    for (const LocalRecordDamage& damage : directory.damaged)
        damagedRecords.push_back({damage.record, damage.message});
    verification.archiveDamage = directory.overlap;
    VerifyFindings& findings = verification.findings;
    if (!recordsOnly) {
        // The verifier's tasks point to records inside verification; this block ends the verifier,
        // and with it the workers, before verification is returned.
        EntryVerifier verifier(archive, threads, VerifyScope::EveryEntry);
        for (const EntrySpan& span : directory.spans)
            verifier.Add(directory.records[span.record], span);
        Result<VerifyFindings> checked = verifier.Finish(stop);
        if (!checked)
            return checked.status();
        findings = std::move(*checked);
    }
    // An entry whose records are damaged counts as checked, and found damaged.
    findings.entriesChecked += damagedRecords.size();
    findings.damaged.insert(findings.damaged.end(), std::make_move_iterator(damagedRecords.begin()),
                            std::make_move_iterator(damagedRecords.end()));
    // Damage of data and damage of records were joined end to end, say 2, 8 and then 5, so the
    // list is sorted again.
    std::sort(findings.damaged.begin(), findings.damaged.end(),
              [](const DamagedEntry& a, const DamagedEntry& b) { return a.index < b.index; });
    return verification;
}

} // namespace vorlane
