#pragma once

#include "sys/status.h"
#include "zip/zip_layout.h"
#include "zip/zip_reader.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorlane {

// What verification checked beyond the records.
struct VerifyFindings {
    std::uint64_t entriesChecked = 0; // data read and checked against CRC-32 and sizes
    // Entries whose data this build cannot read (their method, or encrypted):
    // only their records were checked. "name (method)", in directory order.
    std::vector<std::string> recordsOnly;
};

// Checks entries' data against their CRC-32 and sizes on a pool of threads
// while the caller goes on: stored data by its CRC-32, deflated data by
// inflating it. The archive is read with pread, so the caller may use the
// same descriptor meanwhile. The first damaged entry in directory order is
// the failure.
class EntryVerifier {
public:
    // threads 0: one per core.
    EntryVerifier(int archive, unsigned threads);
    ~EntryVerifier();
    EntryVerifier(const EntryVerifier&) = delete;
    EntryVerifier& operator=(const EntryVerifier&) = delete;

    // The entry of this span; record and the directory must outlive Finish.
    void Add(const zip::CentralRecord& record, const EntrySpan& span);
    // Waits for every entry added; a stop request ends the wait early with a
    // failure (kStopped).
    Result<VerifyFindings> Finish(const StopRequested& stop);

    static unsigned DefaultThreads();

private:
    struct Task {
        const zip::CentralRecord* record = nullptr;
        std::uint64_t dataStart = 0;
        std::size_t index = 0;
    };
    struct Failure {
        std::size_t index = 0;
        std::string message;
    };

    struct Scratch;
    void Flush();
    void Work();
    Status Check(const Task& task, Scratch& scratch) const;

    int m_archive;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // Entries go to the threads in batches, so tiny ones cost no wake-up each.
    std::vector<Task> m_pending; // the adding thread's, not yet handed over
    std::uint64_t m_pendingBytes = 0;
    std::deque<std::vector<Task>> m_tasks;
    std::size_t m_busy = 0;
    bool m_closing = false;
    bool m_abandon = false;
    std::optional<Failure> m_failure;
    std::vector<std::pair<std::size_t, std::string>> m_recordsOnly;
    std::uint64_t m_checked = 0;
    std::vector<std::thread> m_threads;
};

// The name of a compression method, for messages ("deflate", "bzip2", "method 77").
std::string MethodName(std::uint16_t method);

// True when this build checks the entry's data, not only its records.
bool CanVerifyData(const zip::CentralRecord& record);

// Reads the whole archive as a rewrite would, checking every entry's records
// and, unless recordsOnly, its data. Changes nothing.
struct ArchiveVerification {
    ZipDirectory directory;
    VerifyFindings findings;
};
Result<ArchiveVerification> VerifyArchive(int archive, bool recordsOnly, unsigned threads, const StopRequested& stop);

} // namespace vorlane
