/*
 * Builds a run record from files already on disk and stores it for the archive's folder. The
 * sequence is taken first, then four fingerprints; a failure in either step is returned before
 * WriteRunRecord is called.
 */
#include "support/recorded_run.h"

#include "sys/file_ops.h"

namespace vorlane::test {

Status RecordRun(const NarrowString& archivePath, const NarrowString& archiveBackupPath,
                 const NarrowString& manifestPath, const NarrowString& manifestBackupPath,
                 std::vector<RemovedFeature> removed)
{
    RunRecord record;
    Result<std::uint64_t> sequence = NextRunSequence(FolderOf(archivePath));
    if (!sequence)
        return sequence.status();
    record.sequence = *sequence;
    // Cuts the folder off by length, which relies on FolderOf returning the leading part of the
    // same path.
    record.archiveBackupName = archiveBackupPath.substr(FolderOf(archiveBackupPath).size());
    record.manifestBackupName = manifestBackupPath.substr(FolderOf(manifestBackupPath).size());
    record.removed = std::move(removed);
    // The pointers lead into record, so the loop fills its fields directly; table order decides
    // which failure is returned first.
    const std::pair<const NarrowString*, FileFingerprint*> files[] = {
        {&archiveBackupPath, &record.archiveBefore},
        {&manifestBackupPath, &record.manifestBefore},
        {&archivePath, &record.archiveLeft},
        {&manifestPath, &record.manifestLeft},
    };
    for (const auto& [path, print] : files) {
        Result<FileFingerprint> taken = FingerprintOf(*path);
        if (!taken)
            return taken.status();
        *print = std::move(taken).value();
    }
    return WriteRunRecord(FolderOf(archivePath), record).status();
}

} // namespace vorlane::test
