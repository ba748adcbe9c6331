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

// An entry whose data is not checked: only its records are.
struct UnverifiedEntry {
    std::string name;
    std::string reason; // its method ("Deflate64", "method 77"), "encrypted" or "AES-encrypted"
    bool operator==(const UnverifiedEntry&) const = default;
};

// "name (reason)", as notes list them.
std::vector<std::string> UnverifiedLabels(const std::vector<UnverifiedEntry>& entries);

// A damaged entry: its index in the directory, and what is wrong, naming it.
struct DamagedEntry {
    std::size_t index = 0;
    std::string message;
};

// What verification checked beyond the records.
struct VerifyFindings {
    std::uint64_t entriesChecked = 0;        // whose data was read and checked against CRC-32 and sizes
    std::vector<UnverifiedEntry> unverified; // whose data this build cannot read, in directory order
    std::vector<DamagedEntry> damaged;       // with VerifyScope::EveryEntry: each damaged one, in directory order
};

// How far a verification goes. A copy stops at the first damaged entry,
// since one is enough to refuse it; a check names every one.
enum class VerifyScope {
    FirstFailure, // the first damaged entry in directory order is the failure
    EveryEntry,   // damaged entries are findings; only a failure to read is a failure
};

// Checks entries' data against their CRC-32 and sizes on a pool of threads
// while the caller goes on: stored data by its CRC-32, compressed data by
// decompressing it. The archive is read with pread, so the caller may use
// the same descriptor meanwhile.
class EntryVerifier {
public:
    // threads 0: one per core.
    EntryVerifier(int archive, unsigned threads, VerifyScope scope = VerifyScope::FirstFailure);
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
    // What the check of one entry found.
    struct Verdict {
        enum Kind { kSound, kDamaged, kUnreadable } kind = kSound;
        std::string message;
    };

    struct Scratch;
    void Flush();
    void Work();
    // The verdict on a task's entry; its data passes through scratch.
    Verdict Check(const Task& task, Scratch& scratch) const;
    bool Ends(Verdict::Kind kind) const;

    int m_archive;
    VerifyScope m_scope;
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
    std::optional<DamagedEntry> m_failure; // the first in directory order of those that end the check
    std::vector<DamagedEntry> m_damaged;
    std::vector<std::pair<std::size_t, UnverifiedEntry>> m_unverified;
    std::uint64_t m_checked = 0;
    std::vector<std::thread> m_threads;
};

// The name of a compression method, for messages ("deflate", "bzip2", "method 77").
std::string MethodName(std::uint16_t method);

// True when this build checks the entry's data, not only its records.
bool CanVerifyData(const zip::CentralRecord& record);

// Reads the whole archive as a rewrite would, checking every entry's records
// and, unless recordsOnly, its data. Every damaged entry is named in the
// findings, one whose local record does not match its central one too; the
// failure is only a directory that cannot be read, a failure to read, or a
// stop. Changes nothing.
struct ArchiveVerification {
    ZipDirectory directory;
    VerifyFindings findings;   // entriesChecked counts the damaged entries too
    std::string archiveDamage; // what is wrong beyond single entries (records that overlap), if anything
};
Result<ArchiveVerification> VerifyArchive(int archive, bool recordsOnly, unsigned threads, const StopRequested& stop);

} // namespace vorlane
