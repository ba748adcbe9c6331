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
};
Result<ArchiveSelection> SelectArchiveEntries(const NarrowString& archivePath, const std::vector<WideString>& prefixes);

} // namespace vorlane
