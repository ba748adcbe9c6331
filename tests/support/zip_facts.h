#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlane::test {

// What libzip reads of one entry (raw name bytes).
struct EntryFacts {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint16_t method = 0;
    bool operator==(const EntryFacts&) const = default;
};

struct ArchiveFacts {
    std::vector<EntryFacts> entries; // in central directory order
    std::string comment;
    bool operator==(const ArchiveFacts&) const = default;
};

// Throws when libzip cannot open the archive.
ArchiveFacts ReadArchiveFacts(const std::filesystem::path& archive);

// The raw bytes of each entry's local record, in central directory order:
// from its local header up to the next local header or the central
// directory, with the offsets that zipinfo reports.
std::vector<std::string> RawLocalRecords(const std::filesystem::path& archive);

// The exit status of "unzip -tqq" on the archive.
int UnzipTestStatus(const std::filesystem::path& archive);

} // namespace vorlane::test
