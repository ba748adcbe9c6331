#include "zip/zip_verify.h"
#include "zip/zip_texts.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

namespace vorlane {
namespace {

using namespace zip;

constexpr std::size_t kReadPiece = std::size_t{256} * 1024;
constexpr std::size_t kBatchEntries = 256;
constexpr std::uint64_t kBatchBytes = std::uint64_t{4} << 20;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kFlagEncrypted = 1;
// Deflated entries up to these sizes are inflated whole (libdeflate, about
// twice as fast as zlib's stream); larger ones as a stream, so a worker's
// memory stays within a few MiB whatever the archive holds.
constexpr std::uint64_t kWholeCompressed = std::uint64_t{1} << 20;
constexpr std::uint64_t kWholeSize = std::uint64_t{2} << 20;

std::uint32_t Crc32Of(std::uint32_t crc, const char* bytes, std::size_t size)
{
    return ::libdeflate_crc32(crc, bytes, size);
}

std::string Hex(std::uint32_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (std::size_t i = 0; i < 8; ++i)
        text[7 - i] = kDigits[(value >> (4 * i)) & 0xf];
    return text;
}

// Inflate state that is always ended.
class Inflater {
public:
    Inflater() : m_ready(::inflateInit2(&m_stream, -MAX_WBITS) == Z_OK) {}
    ~Inflater()
    {
        if (m_ready)
            ::inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool Ready() const { return m_ready; }
    z_stream& Stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready;
};

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { ::libdeflate_free_decompressor(decompressor); }
};

} // namespace

// One worker's buffers and whole-entry decompressor.
struct EntryVerifier::Scratch {
    std::vector<char> input = std::vector<char>(kReadPiece);
    std::vector<char> output = std::vector<char>(kReadPiece);
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> whole{::libdeflate_alloc_decompressor()};
};

namespace {

} // namespace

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
    return (record.flags & kFlagEncrypted) == 0 && (record.method == kStored || record.method == kDeflated);
}

unsigned EntryVerifier::DefaultThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

EntryVerifier::EntryVerifier(int archive, unsigned threads) : m_archive(archive)
{
    const unsigned count = threads == 0 ? DefaultThreads() : threads;
    for (unsigned i = 0; i < count; ++i)
        m_threads.emplace_back([this] { Work(); });
}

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

void EntryVerifier::Add(const CentralRecord& record, const EntrySpan& span)
{
    if (!CanVerifyData(record)) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const std::string why = (record.flags & kFlagEncrypted) ? "encrypted" : MethodName(record.method);
        m_recordsOnly.emplace_back(span.record, std::string(record.name) + " (" + why + ")");
        return;
    }
    m_pending.push_back({&record, span.dataStart, span.record});
    m_pendingBytes += record.compressedSize;
    if (m_pending.size() >= kBatchEntries || m_pendingBytes >= kBatchBytes)
        Flush();
}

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
        // Once an entry failed, those after it in the directory need no check.
        std::size_t failedAt = m_failure ? m_failure->index : std::numeric_limits<std::size_t>::max();
        ++m_busy;
        lock.unlock();
        std::uint64_t checked = 0;
        std::optional<Failure> failure;
        for (const Task& task : batch) {
            if (task.index >= failedAt)
                continue;
            if (Status status = Check(task, scratch); status) {
                ++checked;
            } else {
                failure = Failure{task.index, status.message()};
                failedAt = task.index;
            }
        }
        lock.lock();
        --m_busy;
        m_checked += checked;
        if (failure && (!m_failure || failure->index < m_failure->index))
            m_failure = std::move(failure);
        if (m_tasks.empty() && m_busy == 0)
            m_done.notify_all();
    }
}

Status EntryVerifier::Check(const Task& task, Scratch& scratch) const
{
    std::vector<char>& input = scratch.input;
    std::vector<char>& output = scratch.output;
    const CentralRecord& record = *task.record;
    const auto damaged = [&](const std::string& what) {
        return Status::Failure(EntryLabel(record, task.index) + " is damaged: " + what);
    };
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    std::uint64_t offset = task.dataStart;
    std::uint64_t left = record.compressedSize;
    // The next piece of the data into input: how many bytes it holds.
    const auto readNext = [&]() -> Result<std::size_t> {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
        std::size_t got = 0;
        if (Status read = ReadFileAt(m_archive, offset, want, input.data(), got); !read)
            return read;
        if (got != want)
            return damaged("the archive ends inside its data");
        offset += got;
        left -= got;
        return got;
    };
    if (record.method == kStored) {
        if (record.compressedSize != record.uncompressedSize)
            return damaged("stored, yet its sizes differ");
        while (left > 0) {
            const Result<std::size_t> got = readNext();
            if (!got)
                return got.status();
            crc = Crc32Of(crc, input.data(), *got);
        }
        produced = record.uncompressedSize;
    } else if (record.compressedSize <= kWholeCompressed && record.uncompressedSize <= kWholeSize && scratch.whole) {
        const auto packed = static_cast<std::size_t>(record.compressedSize);
        const auto size = static_cast<std::size_t>(record.uncompressedSize);
        if (input.size() < packed)
            input.resize(packed);
        if (output.size() < size)
            output.resize(size);
        std::size_t got = 0;
        if (Status read = ReadFileAt(m_archive, offset, packed, input.data(), got); !read)
            return read;
        if (got != packed)
            return damaged("the archive ends inside its data");
        std::size_t used = 0;
        const libdeflate_result result = ::libdeflate_deflate_decompress_ex(scratch.whole.get(), input.data(), packed,
                                                                            output.data(), size, &used, nullptr);
        if (result == LIBDEFLATE_SHORT_OUTPUT)
            return damaged("it inflates to fewer bytes than its size of " + std::to_string(size));
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
            return damaged("it inflates to more than its size of " + std::to_string(size) + " bytes");
        if (result != LIBDEFLATE_SUCCESS)
            return damaged("its compressed data cannot be inflated");
        if (used != packed)
            return damaged("its compressed data ends before its compressed size");
        crc = Crc32Of(0, output.data(), size);
        produced = size;
    } else {
        Inflater inflater;
        if (!inflater.Ready())
            return Status::Failure(std::string(kCannotStartInflating));
        z_stream& stream = inflater.Stream();
        int state = Z_OK;
        while (state != Z_STREAM_END) {
            if (stream.avail_in == 0) {
                if (left == 0)
                    return damaged("its compressed data ends too soon");
                const Result<std::size_t> got = readNext();
                if (!got)
                    return got.status();
                stream.next_in = reinterpret_cast<Bytef*>(input.data());
                stream.avail_in = static_cast<uInt>(*got);
            }
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = static_cast<uInt>(output.size());
            state = ::inflate(&stream, Z_NO_FLUSH);
            if (state != Z_OK && state != Z_STREAM_END)
                return damaged("its compressed data cannot be inflated");
            const std::size_t made = output.size() - stream.avail_out;
            crc = Crc32Of(crc, output.data(), made);
            produced += made;
            if (produced > record.uncompressedSize)
                return damaged("it inflates to more than its size of " + std::to_string(record.uncompressedSize) +
                               " bytes");
        }
        if (left != 0 || stream.avail_in != 0)
            return damaged("its compressed data ends before its compressed size");
    }
    if (produced != record.uncompressedSize)
        return damaged("it inflates to " + std::to_string(produced) + " bytes, not " +
                       std::to_string(record.uncompressedSize));
    if (crc != record.crc)
        return damaged("its CRC-32 is " + Hex(crc) + ", the directory says " + Hex(record.crc));
    return Status::Ok();
}

Result<VerifyFindings> EntryVerifier::Finish(const StopRequested& stop)
{
    Flush();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!(m_tasks.empty() && m_busy == 0)) {
        m_done.wait_for(lock, std::chrono::milliseconds(100));
        if (stop && stop()) {
            m_abandon = true;
            m_tasks.clear();
            return Status::Failure(std::string(kStopped));
        }
    }
    if (m_failure)
        return Status::Failure(m_failure->message);
    std::sort(m_recordsOnly.begin(), m_recordsOnly.end());
    VerifyFindings findings;
    findings.entriesChecked = m_checked;
    for (auto& [index, name] : m_recordsOnly)
        findings.recordsOnly.push_back(std::move(name));
    return findings;
}

Result<ArchiveVerification> VerifyArchive(int archive, bool recordsOnly, unsigned threads, const StopRequested& stop)
{
    Result<ZipDirectory> read = ReadZipDirectory(archive, stop);
    if (!read)
        return read.status();
    ArchiveVerification verification{std::move(*read), {}};
    const ZipDirectory& directory = verification.directory;
    if (recordsOnly)
        return verification;
    EntryVerifier verifier(archive, threads);
    for (const EntrySpan& span : directory.spans)
        verifier.Add(directory.records[span.record], span);
    Result<VerifyFindings> findings = verifier.Finish(stop);
    if (!findings)
        return findings.status();
    verification.findings = std::move(*findings);
    return verification;
}

} // namespace vorlane
