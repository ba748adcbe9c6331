#pragma once

#include "engine/backup_names.h"
#include "manifest/kit.h"
#include "sys/status.h"
#include "sys/step_result.h"
#include "sys/strings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// A removal run keeps its two backups and leaves beside them, in the kit
// folder, a record of the pair: which backups it made and what the archive
// and the manifest held before and after it. A restore takes only a pair
// that a record describes, and only while the kit still holds what the run
// left, so that it never puts back backups of different runs or undoes
// changes made by hand since.

inline constexpr std::string_view kRunRecordSuffix = ".vorlane-run";

// How a fingerprint's digest is made: the SHA-256 of the whole file (the
// journal's, and every fingerprint of records from before pieces), or the
// piece digest (PieceHasher), which all cores make at once.
enum class DigestKind { Whole, Pieces };

// What a file held: its length and the digest of its bytes, as hex.
struct FileFingerprint {
    std::uint64_t size = 0;
    std::string sha256;
    DigestKind kind = DigestKind::Whole;
    bool operator==(const FileFingerprint&) const = default;
};

// The fingerprint of the regular file at path (a link is refused).
Result<FileFingerprint> FingerprintOf(const NarrowString& path, DigestKind kind = DigestKind::Pieces);
// Of an open regular file, read from its start; path names it in a failure.
Result<FileFingerprint> FingerprintOfDescriptor(int fd, const NarrowString& path, DigestKind kind = DigestKind::Pieces);

struct RemovedFeature {
    WideString id;
    WideString displayName;
    bool operator==(const RemovedFeature&) const = default;
};

struct RunRecord {
    // Counts the recorded runs of the kit: the most recent has the highest.
    // Backup names do not tell, since a run takes the first free name.
    std::uint64_t sequence = 0;
    NarrowString archiveBackupName;  // in the kit folder: "Copy of updateSite.zip"
    NarrowString manifestBackupName; // in its deploy folder: "Copy of install.xml"
    FileFingerprint archiveBefore;   // the archive backup
    FileFingerprint manifestBefore;  // the manifest backup
    FileFingerprint archiveLeft;     // updateSite.zip as the run left it
    FileFingerprint manifestLeft;    // deploy/install.xml as the run left it
    std::vector<RemovedFeature> removed;
    bool operator==(const RunRecord&) const = default;
};

// How many "Copy of " are in front of base in name; 0 when name is not base
// with at least one of them.
std::size_t BackupDepth(std::string_view name, std::string_view base);

// The record's file name for a run whose archive backup has this name.
NarrowString RunRecordName(const NarrowString& archiveBackupName);

// The run records of the kit folder: path and record, or the failure that
// tells why the file at path is none.
struct FoundRecord {
    NarrowString path;
    Result<RunRecord> record;
};
// A folder that cannot be listed is a failure.
Result<std::vector<FoundRecord>> ListRunRecords(const NarrowString& kitFolder);
// The same where a folder that cannot be listed holds none (what to offer).
std::vector<FoundRecord> KitRunRecords(const NarrowString& kitFolder);

// The record as text, and back. Reading refuses anything that is not a
// whole record, and backup names other than "Copy of "... + the file's name.
std::string RunRecordText(const RunRecord& record);
Result<RunRecord> ParseRunRecord(std::string_view text);

// Writes the record into the kit folder (with a trailing separator) as an
// AtomicFile. A record of the same name can only be stale (its backup name
// was free for this run) and is replaced.
StepResult WriteRunRecord(const NarrowString& kitFolder, const RunRecord& record);
Result<RunRecord> ReadRunRecord(const NarrowString& path);

// The sequence number for the next run record of the kit folder: one more
// than the highest of its readable records.
Result<std::uint64_t> NextRunSequence(const NarrowString& kitFolder);

} // namespace vorlane
