#pragma once

#include "sys/status.h"
#include "zip/zip_layout.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vorlane {

// The central directory of an archive, read without touching the entries'
// data: memory grows with the directory, never with the archive.
struct ZipDirectory {
    std::uint64_t fileSize = 0;
    zip::EndOfDirectory end;
    std::vector<char> bytes;                 // the directory as stored (a vector: its data stays put when moved)
    std::vector<zip::CentralRecord> records; // their names point into bytes
};

Result<ZipDirectory> ReadZipDirectory(int archive);

struct RewriteFigures {
    std::uint64_t entriesKept = 0;
    std::uint64_t entriesRemoved = 0;
    std::uint64_t bytesRemoved = 0; // uncompressed, of the removed entries
    std::uint64_t archiveSize = 0;  // of the new archive
};

// true: the entry of this raw name is left out.
using RemovesEntry = std::function<bool(std::string_view rawName)>;
// Asked between entries; true stops the rewrite with a failure.
using StopRequested = std::function<bool()>;

inline constexpr std::string_view kRewriteStopped = "stopped on request";

// Writes to target (an empty file) the archive source without the entries
// that removes selects. Every kept entry's local record (header, data, data
// descriptor) is copied untouched, in the order of the file; the central
// directory keeps its records in their order, each byte for byte except the
// local header's offset; then the end records, ZIP64 ones where the counts or
// offsets need them, with the archive comment. The same source gives the same
// bytes. Anything malformed in what is read is a failure before or while
// writing, never a damaged archive passed off as whole; the target then holds
// a part and is the caller's to remove.
Result<RewriteFigures> RewriteArchive(int source, int target, const RemovesEntry& removes, const StopRequested& stop);

} // namespace vorlane
