#pragma once

#include "sys/status.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorlane {

// A file's digest that all cores can make at once: the SHA-256 of each
// kPieceHashSize piece of the file (the last may be shorter), then the
// SHA-256 of those digests one after another, as 64 lowercase hex digits.
// Like a SHA-256 of the whole, any changed, added or missing byte changes it.
inline constexpr std::uint64_t kPieceHashSize = std::uint64_t{4} << 20;

// Hashes a file's pieces as they become whole: the writer says how far the
// file is written, and threads read the written pieces back (from memory
// mostly) and hash them while the writing goes on.
class PieceHasher {
public:
    // threads 0: one per usable core.
    explicit PieceHasher(int fd, unsigned threads = 0);
    ~PieceHasher();
    PieceHasher(const PieceHasher&) = delete;
    PieceHasher& operator=(const PieceHasher&) = delete;

    // The bytes [0, upTo) are written and stay as they are.
    void Written(std::uint64_t upTo);
    // The file is whole at size: waits for every piece and gives the digest.
    // A read that fails or ends early is a failure.
    Result<std::string> Finish(std::uint64_t size);

private:
    void Work();
    // The 32-byte digest of the piece [from, from + length), read through buffer.
    Result<std::string> HashPiece(std::uint64_t from, std::uint64_t length, std::vector<char>& buffer) const;

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::uint64_t m_written = 0;
    std::optional<std::uint64_t> m_size;
    std::uint64_t m_nextPiece = 0;
    std::uint64_t m_piecesDone = 0;
    bool m_stop = false;
    std::optional<Status> m_failure;
    std::vector<std::string> m_digests; // raw 32 bytes each, by piece
    std::vector<std::thread> m_threads;
};

// The piece digest of an open file's bytes from its start, on all usable cores.
Result<std::string> PieceHashOfDescriptor(int fd);

} // namespace vorlane
