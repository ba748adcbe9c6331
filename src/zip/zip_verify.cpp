#include "zip/zip_verify.h"

#include <zlib.h>

#include <algorithm>
#include <numeric>

namespace vorlane {
namespace {

using namespace zip;

constexpr std::size_t kReadPiece = std::size_t{256} * 1024;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kFlagEncrypted = 1;
constexpr std::uint32_t kZlibChunk = 1u << 30; // zlib counts in 32-bit lengths

std::uint32_t Crc32Of(std::uint32_t crc, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(size, kZlibChunk));
        crc = static_cast<std::uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(bytes), piece));
        bytes += piece;
        size -= piece;
    }
    return crc;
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
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back({&record, span.dataStart, span.record});
    }
    m_wake.notify_one();
}

void EntryVerifier::Work()
{
    std::vector<char> input(kReadPiece);
    std::vector<char> output(kReadPiece);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_closing || !m_tasks.empty(); });
        if (m_abandon || m_tasks.empty()) {
            if (m_closing)
                return;
            continue;
        }
        const Task task = m_tasks.front();
        m_tasks.pop_front();
        // Once an entry failed, those after it in the directory need no check.
        if (!m_failure || task.index < m_failure->index) {
            ++m_busy;
            lock.unlock();
            Status checked = Check(task, input, output);
            lock.lock();
            --m_busy;
            if (checked)
                ++m_checked;
            else if (!m_failure || task.index < m_failure->index)
                m_failure = Failure{task.index, checked.message()};
        }
        if (m_tasks.empty() && m_busy == 0)
            m_done.notify_all();
    }
}

Status EntryVerifier::Check(const Task& task, std::vector<char>& input, std::vector<char>& output) const
{
    const CentralRecord& record = *task.record;
    const auto damaged = [&](const std::string& what) {
        return Status::Failure(EntryLabel(record, task.index) + " is damaged: " + what);
    };
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    std::uint64_t offset = task.dataStart;
    std::uint64_t left = record.compressedSize;
    if (record.method == kStored) {
        if (record.compressedSize != record.uncompressedSize)
            return damaged("stored, yet its sizes differ");
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
            std::size_t got = 0;
            if (Status read = ReadFileAt(m_archive, offset, want, input.data(), got); !read)
                return read;
            if (got != want)
                return damaged("the archive ends inside its data");
            crc = Crc32Of(crc, input.data(), got);
            offset += got;
            left -= got;
        }
        produced = record.uncompressedSize;
    } else {
        Inflater inflater;
        if (!inflater.Ready())
            return Status::Failure("cannot start inflating: out of memory");
        z_stream& stream = inflater.Stream();
        int state = Z_OK;
        while (state != Z_STREAM_END) {
            if (stream.avail_in == 0) {
                if (left == 0)
                    return damaged("its compressed data ends too soon");
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
                std::size_t got = 0;
                if (Status read = ReadFileAt(m_archive, offset, want, input.data(), got); !read)
                    return read;
                if (got != want)
                    return damaged("the archive ends inside its data");
                offset += got;
                left -= got;
                stream.next_in = reinterpret_cast<Bytef*>(input.data());
                stream.avail_in = static_cast<uInt>(got);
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
    Result<ZipDirectory> read = ReadZipDirectory(archive);
    if (!read)
        return read.status();
    ArchiveVerification verification{std::move(*read), {}};
    const ZipDirectory& directory = verification.directory;
    std::vector<std::size_t> all(directory.records.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    Result<std::vector<EntrySpan>> spans = ReadLocalRecords(archive, directory, all, stop);
    if (!spans)
        return spans.status();
    if (recordsOnly)
        return verification;
    EntryVerifier verifier(archive, threads);
    for (const EntrySpan& span : *spans)
        verifier.Add(directory.records[span.record], span);
    Result<VerifyFindings> findings = verifier.Finish(stop);
    if (!findings)
        return findings.status();
    verification.findings = std::move(*findings);
    return verification;
}

} // namespace vorlane
