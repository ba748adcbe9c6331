#pragma once

#include "sys/piece_hash.h"
#include "sys/status.h"
#include "zip/zip_layout.h"
#include "zip/zip_reader.h"
#include "zip/zip_verify.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vorlane {

// One kept entry as it lies in the new archive.
struct WrittenEntry {
    const zip::CentralRecord* record = nullptr; // its central record (the source's; only the offset differs)
    std::size_t index = 0;                      // in the source's directory, for messages
    std::uint64_t start = 0;                    // its local header in the new archive
    std::uint64_t headerSize = 0;               // fixed part, name and extra field
    std::uint64_t descriptorSize = 0;           // 0 without a data descriptor
};

// What the new archive holds, read back from it.
struct WrittenArchive {
    std::uint64_t size = 0;
    std::string pieceDigest; // PieceHasher's; empty when it was not hashed
    VerifyFindings findings; // of the entries' data, when that was checked
};

// Reads a new archive back while it is written, in one pass: it follows the
// writer through the file, checks each kept
// entry's local header and data descriptor against its central record, and,
// with verifyData, hands each entry's data to a pool of threads that checks
// it against its CRC-32 and sizes as soon as it is written. With hash, the
// pieces it has read back are hashed on all cores (PieceHasher) meanwhile. So the check
// covers what was written, not what was meant to be, and costs the writer
// only the reading of bytes that are still in memory.
class WrittenArchiveCheck {
public:
    // entries in file order; their records must outlive the check.
    WrittenArchiveCheck(int target, std::vector<WrittenEntry> entries, bool hash, bool verifyData, unsigned threads);
    ~WrittenArchiveCheck();
    WrittenArchiveCheck(const WrittenArchiveCheck&) = delete;
    WrittenArchiveCheck& operator=(const WrittenArchiveCheck&) = delete;

    // The bytes [0, upTo) of the new archive are written.
    void Written(std::uint64_t upTo);
    // True once something read back was found wrong: the writer may stop.
    bool Failed() const { return m_failed.load(std::memory_order_relaxed); }
    // The archive is whole at size, and ends with tail (its central directory
    // and end records, as they were written from memory): waits for the pass,
    // which finds them there byte for byte, and for the data checks. A stop
    // request ends the wait early with a failure (kStopped).
    Result<WrittenArchive> Finish(std::uint64_t size, std::string_view tail, const StopRequested& stop);

private:
    // A range of the file whose bytes are checked once all have been read.
    struct Probe {
        std::uint64_t from = 0;
        std::size_t entry = 0;
        bool header = true; // else the data descriptor
        std::size_t length = 0;
    };

    void Follow();
    Status Read(std::uint64_t at, std::string_view bytes);
    Status CompareTail(std::uint64_t at, std::string_view bytes) const;
    Status CheckProbe(const Probe& probe, std::string_view bytes);
    void HandOverWrittenData(std::uint64_t upTo);
    void Fail(Status failure);

    int m_target;
    std::vector<WrittenEntry> m_entries;
    std::vector<Probe> m_probes;
    std::optional<EntryVerifier> m_verifier;
    std::optional<PieceHasher> m_hasher;

    // The following thread's own.
    std::size_t m_nextProbe = 0;
    std::string m_probeBytes;
    zip::LocalHeader m_lastHeader;
    std::size_t m_nextToVerify = 0;

    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::uint64_t m_written = 0;
    std::optional<std::uint64_t> m_size;
    std::string_view m_tail; // set with m_size
    bool m_abandon = false;
    bool m_done = false;
    std::optional<Status> m_failure;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace vorlane
