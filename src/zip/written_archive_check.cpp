/*
 * Reads a growing archive back on one background thread and checks it against what was planned.
 * The writer raises a mark through Written, Follow turns it into reads, and each piece passes
 * through the probe checks, the tail comparison once the size is known, the data verifier and the
 * hasher. m_mutex guards the mark, the size, the flags and the first failure, while the cursors
 * over probes and entries belong to the thread. Finish comes last: it gives size and tail, joins
 * the thread and gathers the results.
 */
#include "zip/written_archive_check.h"

#include "sys/file_ops.h"
#include "sys/piece_hash.h"
#include "zip/zip_texts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace vorlane {
namespace {

using namespace zip;

// The pass reads this much at a time, from memory mostly: what was just written.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;

} // namespace

WrittenArchiveCheck::WrittenArchiveCheck(int target, std::vector<WrittenEntry> entries, bool hash, bool verifyData,
                                         unsigned threads)
    : m_target(target), m_entries(std::move(entries))
{
    m_probes.reserve(2 * m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const WrittenEntry& entry = m_entries[i];
        // Entries come in file order and a descriptor follows its own header and data, so the
        // probes are sorted too, which Read relies on. An entry at 1000 with a 40-byte header and
        // 500 compressed bytes gets probes at 1000 and 1540.
        m_probes.push_back({entry.start, i, true, static_cast<std::size_t>(entry.headerSize)});
        if (entry.descriptorSize > 0)
            m_probes.push_back({entry.start + entry.headerSize + entry.record->compressedSize, i, false,
                                static_cast<std::size_t>(entry.descriptorSize)});
    }
    if (verifyData)
        m_verifier.emplace(target, threads);
    if (hash)
        m_hasher.emplace(target, threads);
    // Started last, since Follow uses the probes, the verifier and the hasher without a lock.
    m_thread = std::thread([this] { Follow(); });
}

WrittenArchiveCheck::~WrittenArchiveCheck()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_abandon = true;
    }
    m_moved.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void WrittenArchiveCheck::Written(std::uint64_t upTo)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The mark only goes up: a call with 3 MiB after one with 5 MiB changes nothing. Bytes
        // below it may be read at once, so they must be in the file before the call.
        m_written = std::max(m_written, upTo);
    }
    m_moved.notify_all();
}

void WrittenArchiveCheck::Fail(Status failure)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The first failure is the one Finish reports. The atomic beside it lets the writer poll
    // Failed without the mutex; relaxed order will do, as the status itself is read after the
    // join.
    if (!m_failure)
        m_failure = std::move(failure);
    m_failed.store(true, std::memory_order_relaxed);
}

void WrittenArchiveCheck::Follow()
{
    std::vector<char> buffer(kReadPiece);
    std::uint64_t at = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_failure) {
        // Whole pieces only, until the size is known: the reads fall at the
        // same places however the writer and this thread take turns.
        m_moved.wait(lock, [&] { return m_abandon || m_size || m_written - at >= kReadPiece; });
        if (m_abandon)
            break;
        if (m_size && at >= *m_size)
            break;
        const bool tailKnown = m_size.has_value();
        // With 2.5 MiB written and at 0, until is 2 MiB and the half piece waits; once the size is
        // known, the rest is read however short it is.
        const std::uint64_t until = tailKnown ? m_written : at + (m_written - at) / kReadPiece * kReadPiece;
        // Reading and checking go on without the lock, so Written does not wait for them.
        // CompareTail may still use m_size and m_tail, which Finish sets before tailKnown can be
        // true and then leaves alone.
        lock.unlock();
        Status read = Status::Ok();
        while (at < until && read) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(until - at, buffer.size()));
            std::size_t got = 0;
            read = ReadFileAt(m_target, at, want, buffer.data(), got);
            if (read && got != want)
                read = Status::Failure(std::string(kCannotReadBackNewArchive));
            const std::string_view bytes(buffer.data(), got);
            if (read)
                read = Read(at, bytes);
            if (read && tailKnown)
                read = CompareTail(at, bytes);
            at += got;
            if (read)
                HandOverWrittenData(at);
            // The hasher takes what has read back as meant.
            if (read && m_hasher)
                m_hasher->Written(at);
        }
        // Fail locks m_mutex itself, so it has to run before the lock is taken again.
        if (!read)
            Fail(std::move(read));
        lock.lock();
    }
    m_done = true;
    lock.unlock();
    m_moved.notify_all();
}

// Collects each probe's bytes in m_probeBytes across calls, so the pieces must follow one another
// without gaps. A 40-byte header that starts 10 bytes before a piece ends leaves 10 bytes there;
// the next call adds 30 and has it checked.
Status WrittenArchiveCheck::Read(std::uint64_t at, std::string_view bytes)
{
    const std::uint64_t end = at + bytes.size();
    while (m_nextProbe < m_probes.size()) {
        const Probe& probe = m_probes[m_nextProbe];
        if (probe.from >= end)
            break;
        // Probes lie apart and in file order: one that began in an earlier
        // piece goes on at this piece's start.
        const std::uint64_t from = std::max(at, probe.from + m_probeBytes.size());
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(probe.length - m_probeBytes.size(), end - from));
        m_probeBytes.append(bytes.substr(static_cast<std::size_t>(from - at), take));
        if (m_probeBytes.size() < probe.length)
            break;
        Status checked = CheckProbe(probe, m_probeBytes);
        m_probeBytes.clear();
        ++m_nextProbe;
        if (!checked)
            return checked;
    }
    return Status::Ok();
}

Status WrittenArchiveCheck::CompareTail(std::uint64_t at, std::string_view bytes) const
{
    // Finish cuts the tail to the size, so this cannot wrap. With size 1000, a 100-byte tail and a
    // piece from 800 to 1000, tailStart is 900 and the piece's last 100 bytes are compared.
    const std::uint64_t tailStart = *m_size - m_tail.size();
    const std::uint64_t end = at + bytes.size();
    if (end <= tailStart)
        return Status::Ok();
    const std::uint64_t from = std::max(at, tailStart);
    const auto length = static_cast<std::size_t>(end - from);
    if (bytes.substr(static_cast<std::size_t>(from - at), length) !=
        m_tail.substr(static_cast<std::size_t>(from - tailStart), length))
        return Status::Failure(std::string(kNewDirectoryDiffers));
    return Status::Ok();
}

Status WrittenArchiveCheck::CheckProbe(const Probe& probe, std::string_view bytes)
{
    const WrittenEntry& entry = m_entries[probe.entry];
    const auto differs = [&](std::string_view what) {
        return Status::Failure(EntryLabel(*entry.record, entry.index) + std::string(kNewArchiveDiffers) +
                               std::string(what));
    };
    if (!probe.header) {
        // m_lastHeader is this entry's own header, since its probe comes just before the
        // descriptor's; it tells which size width to try first.
        const Result<std::size_t> descriptor = DataDescriptorSize(bytes, *entry.record, m_lastHeader);
        if (!descriptor)
            return differs(descriptor.message());
        if (*descriptor != probe.length)
            return differs(kDataDescriptorDisagrees);
        return Status::Ok();
    }
    Result<LocalHeader> header = ParseLocalHeaderStart(bytes.substr(0, std::min(bytes.size(), kLocalHeaderSize)));
    if (!header)
        return differs(header.message());
    if (header->headerSize != probe.length)
        return differs(kLocalHeaderOtherLength);
    if (Status same = CheckLocalHeaderRest(bytes.substr(kLocalHeaderSize), *entry.record, *header); !same)
        return differs(same.message());
    m_lastHeader = *header;
    return Status::Ok();
}

void WrittenArchiveCheck::HandOverWrittenData(std::uint64_t upTo)
{
    if (!m_verifier)
        return;
    for (; m_nextToVerify < m_entries.size(); ++m_nextToVerify) {
        const WrittenEntry& entry = m_entries[m_nextToVerify];
        const std::uint64_t dataStart = entry.start + entry.headerSize;
        const std::uint64_t length = entry.headerSize + entry.record->compressedSize + entry.descriptorSize;
        // An entry goes to the verifier once its data has been read back to the end: data from 140
        // with 500 bytes waits until upTo is 640.
        if (dataStart + entry.record->compressedSize > upTo)
            break;
        m_verifier->Add(*entry.record, EntrySpan{entry.start, length, dataStart, entry.index});
    }
}

Result<WrittenArchive> WrittenArchiveCheck::Finish(std::uint64_t size, std::string_view tail, const StopRequested& stop)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_tail = tail.substr(0, std::min<std::uint64_t>(tail.size(), size));
        m_size = size;
        m_written = std::max(m_written, size);
        m_moved.notify_all();
        while (!m_done) {
            // A stop request does not signal m_moved, so the wait wakes every 100 ms to ask for
            // it.
            m_moved.wait_for(lock, std::chrono::milliseconds(100));
            if (!m_done && stop && stop()) {
                m_abandon = true;
                // The thread needs the mutex to see m_abandon and to leave, so joining with it
                // held would hang.
                lock.unlock();
                m_moved.notify_all();
                m_thread.join();
                return Status::Failure(std::string(kStopped));
            }
        }
    }
    m_thread.join();
    if (m_failure)
        return *m_failure;
    if (m_nextProbe != m_probes.size())
        return Status::Failure(std::string(kCannotReadBackNewArchive));
    struct stat info {};
    if (::fstat(m_target, &info) != 0)
        return Status::Failure(std::string(kCannotReadBackNewArchive) + ": " + ErrnoText(errno));
    // Bytes after size that Written did not report are not read by the pass, so the file's length
    // is asked for as well.
    if (static_cast<std::uint64_t>(info.st_size) != size)
        return Status::Failure(std::string(kNewArchiveOtherSize));
    WrittenArchive written{size, {}, {}};
    if (m_hasher) {
        Result<std::string> digest = m_hasher->Finish(size);
        if (!digest)
            return Status::Failure(std::string(kCannotReadBackNewArchive) + ": " + digest.message());
        written.pieceDigest = std::move(digest).value();
    }
    if (m_verifier) {
        Result<VerifyFindings> findings = m_verifier->Finish(stop);
        if (!findings)
            return findings.status();
        written.findings = std::move(findings).value();
    }
    return written;
}

} // namespace vorlane
