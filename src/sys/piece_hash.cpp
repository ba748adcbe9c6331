#include "sys/piece_hash.h"

#include "sys/file_ops.h"
#include "sys/sha256.h"
#include "sys/sys_texts.h"
#include "sys/usable_cores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vorlane {
namespace {

// Each read of a piece takes this much.
constexpr std::size_t kReadPart = std::size_t{256} << 10;

} // namespace

PieceHasher::PieceHasher(int fd, unsigned threads) : m_fd(fd)
{
    const unsigned count = threads == 0 ? UsableCores() : threads;
    for (unsigned i = 0; i < count; ++i)
        m_threads.emplace_back([this] { Work(); });
}

PieceHasher::~PieceHasher()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_moved.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void PieceHasher::Written(std::uint64_t upTo)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (upTo / kPieceHashSize <= m_written / kPieceHashSize) {
            m_written = std::max(m_written, upTo);
            return;
        }
        m_written = upTo;
    }
    m_moved.notify_all();
}

void PieceHasher::Work()
{
    // A piece is read a part at a time into this.
    std::vector<char> buffer(kReadPart);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A piece is ready when it is written whole, or is the last one.
        const auto ready = [this] {
            const std::uint64_t end = (m_nextPiece + 1) * kPieceHashSize;
            if (m_size)
                return m_nextPiece * kPieceHashSize < *m_size;
            return end <= m_written;
        };
        m_moved.wait(lock, [&] { return m_stop || m_failure || ready() || m_size; });
        if (m_stop || m_failure || !ready())
            return;
        const std::uint64_t index = m_nextPiece++;
        const std::uint64_t from = index * kPieceHashSize;
        const std::uint64_t length = m_size ? std::min(kPieceHashSize, *m_size - from) : kPieceHashSize;
        lock.unlock();
        Result<std::string> digest = HashPiece(from, length, buffer);
        lock.lock();
        if (!digest) {
            if (!m_failure)
                m_failure = digest.status();
        } else {
            if (m_digests.size() <= index)
                m_digests.resize(index + 1);
            m_digests[index] = std::move(digest).value();
        }
        ++m_piecesDone;
        m_moved.notify_all();
    }
}

Result<std::string> PieceHasher::HashPiece(std::uint64_t from, std::uint64_t length, std::vector<char>& buffer) const
{
    Result<Sha256Stream> digest = Sha256Stream::Begin();
    if (!digest)
        return digest.status();
    std::uint64_t done = 0;
    while (done < length) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, buffer.size()));
        const ssize_t n = ::pread(m_fd, buffer.data(), want, static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Status::Failure(std::string(kCannotReadAtByte) + std::to_string(from + done) + ": " +
                                   ErrnoText(errno));
        if (n == 0)
            return Status::Failure(std::string(kCannotReadAtByte) + std::to_string(from + done) + ": " +
                                   std::string(kFileShrank));
        if (Status added = digest->Add(std::string_view(buffer.data(), static_cast<std::size_t>(n))); !added)
            return added;
        done += static_cast<std::uint64_t>(n);
    }
    return digest->FinishBytes();
}

Result<std::string> PieceHasher::Finish(std::uint64_t size)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_size = size;
    m_written = std::max(m_written, size);
    m_moved.notify_all();
    const std::uint64_t pieces = (size + kPieceHashSize - 1) / kPieceHashSize;
    m_moved.wait(lock, [&] { return m_failure || m_piecesDone >= pieces; });
    if (m_failure)
        return *m_failure;
    std::string joined;
    for (std::uint64_t i = 0; i < pieces; ++i)
        joined += m_digests[i];
    return Sha256Of(joined);
}

Result<std::string> PieceHashOfDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Status::Failure(std::string(kCannotRead) + ": " + ErrnoText(errno));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    PieceHasher hasher(fd, static_cast<unsigned>(std::min<std::uint64_t>(
                               UsableCores(), std::max<std::uint64_t>(1, size / kPieceHashSize))));
    return hasher.Finish(size);
}

} // namespace vorlane
