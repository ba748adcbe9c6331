#pragma once

#include "sys/status.h"
#include "zip/zip_reader.h"
#include "zip/zip_verify.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

struct RewriteFigures {
    std::uint64_t entriesKept = 0;
    std::uint64_t entriesRemoved = 0;
    std::uint64_t bytesRemoved = 0; // uncompressed, of the removed entries
    std::uint64_t archiveSize = 0;  // of the new archive
    std::string pieceDigest;        // of the new archive (PieceHasher), read back from it; empty without hash
    bool verified = false;          // the kept entries' data was checked
    VerifyFindings verification;
};

// true: the entry is left out. Given its raw name, or where unzip extracts
// it into folders that the name separates with "\\", that path.
using RemovesEntry = std::function<bool(std::string_view path)>;
// How far the copy has come, in bytes of the new archive.
using CopyProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Told of each piece of the new archive [from, to) as it was copied, before
// it is read back: where tests damage it, as a faulty copy would.
using CopiedPiece = std::function<void(int target, std::uint64_t from, std::uint64_t to)>;

inline constexpr std::string_view kRewriteStopped = kStopped;

struct RewriteOptions {
    RemovesEntry removes;
    StopRequested stop;    // asked between pieces of the copy
    CopyProgress progress; // told after each piece
    bool verify = true;    // check every kept entry's data before the rewrite counts as done
    bool hash = true;      // give the new archive's piece digest (for a run record)
    unsigned threads = 0;  // for the check; 0: one per core
    CopiedPiece afterPiece;
};

// Writes to target (an empty file, open for reading and writing) the archive
// source without the entries that removes selects. The bytes before the first
// entry (a self-extractor's program) come first as they are; every kept
// entry's local record (header, data, data descriptor) is copied untouched,
// in the order of the file, after its local header was checked against its
// central record; the central directory keeps its records in their order,
// each byte for byte except the local header's offset; then the end records,
// ZIP64 ones where the counts or offsets need them or where the bytes before
// the end record would read as a ZIP64 locator, with the archive comment;
// what followed the end record is left out. The same source gives the same
// bytes. While the copy goes on, the new archive is read back as it is
// written (WrittenArchiveCheck): hashed with hash, each kept entry's local header and
// data descriptor checked against its central record and, with verify, its
// data against its CRC-32 and sizes; and its directory and end records found
// as they were written. Whatever differs fails the rewrite, naming the entry:
// as the archive's own damage when the archive holds it, else as damage of
// the new archive. The target is not synced. Anything malformed in what is
// read is a failure before or while writing, never a damaged archive passed
// off as whole; the target then holds a part and is the caller's to remove.
Result<RewriteFigures> RewriteArchive(int source, int target, const RewriteOptions& options);
// The same from source's directory as the caller read it (ReadZipDirectory).
Result<RewriteFigures> RewriteArchive(int source, const ZipDirectory& directory, int target,
                                      const RewriteOptions& options);

} // namespace vorlane
