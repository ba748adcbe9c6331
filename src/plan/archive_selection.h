#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <vector>

namespace vorlane {

// The archive files that deletion prefixes select, read from the archive's
// directory (never expanded): the rule of the deletion in a work folder.
struct ArchiveSelection {
    std::vector<NarrowString> entries; // raw names, sorted
    std::uint64_t bytes = 0;           // their total uncompressed size
    std::uint64_t storedBytes = 0;     // what their records take in the archive (ArchiveFile::storedBytes)
};
Result<ArchiveSelection> SelectArchiveEntries(const NarrowString& archivePath, const std::vector<WideString>& prefixes);

// One entry of an archive as its directory describes it, for planning many
// selections from one reading.
struct ArchiveFile {
    NarrowString name;             // raw bytes
    std::uint64_t size = 0;        // uncompressed
    std::uint64_t storedBytes = 0; // its local header (without extra field), data, descriptor and central record
};

struct ArchiveListing {
    std::vector<ArchiveFile> files; // in directory order
    std::uint64_t archiveBytes = 0; // the archive file's size
};

Result<ArchiveListing> ReadArchiveListing(const NarrowString& archivePath);

// The files that the prefixes select, by the rule of SelectArchiveEntries.
ArchiveSelection SelectFiles(const std::vector<ArchiveFile>& files, const std::vector<WideString>& prefixes);

} // namespace vorlane
