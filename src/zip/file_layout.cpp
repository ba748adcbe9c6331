/*
 * Divides the archive into regions in file order and uses that map to find local headers that the
 * directory does not list. LayoutOf walks the spans and turns the space between them into gaps;
 * CheckUncoveredBytes then reads the start of the leading bytes and searches the gaps. The spans
 * must be sorted and free of overlaps, as ReadLocalRecords leaves them, or the unsigned
 * subtractions would wrap.
 */
#include "zip/local_records.h"
#include "zip/zip_texts.h"

#include <algorithm>

namespace vorlane {
namespace {

using namespace zip;

// Gaps are read in pieces of this size, overlapping by 3 bytes so that a
// signature across two pieces is found.
constexpr std::size_t kScanPiece = std::size_t{1} << 20;
const std::string kLocalSignature("PK\x03\x04", 4);

// Names the last byte itself, so start 100 and length 50 give 100 and 149. The length must not be
// 0, which holds for regions because LayoutOf drops empty ones.
std::string Bytes(std::uint64_t start, std::uint64_t length)
{
    return std::string(kBytesFrom) + std::to_string(start) + std::string(kBytesTo) + std::to_string(start + length - 1);
}

// Where the first local header signature in [start, start + length) is, if any.
Result<std::optional<std::uint64_t>> FindLocalSignature(ArchiveReads& reads, std::uint64_t start, std::uint64_t length)
{
    // Goes on while at least 4 bytes are left, so a piece moves done forward by 1 or more. For a
    // length of 1048586 the first piece is 1048576 bytes, the second starts at 1048573 with the
    // last 13, and then the loop ends.
    for (std::uint64_t done = 0; done + 3 < length;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kScanPiece, length - done));
        Result<std::string> bytes = reads.Read(start + done, piece);
        if (!bytes)
            return bytes.status();
        if (const std::size_t at = bytes->find(kLocalSignature); at != std::string::npos)
            return std::optional<std::uint64_t>(start + done + at);
        if (bytes->size() < piece)
            break;
        done += piece - 3;
    }
    return std::optional<std::uint64_t>();
}

} // namespace

std::vector<Region> LayoutOf(const ZipDirectory& directory)
{
    std::vector<Region> regions;
    const auto add = [&regions](RegionKind kind, std::uint64_t start, std::uint64_t length, std::size_t record = 0) {
        if (length > 0)
            regions.push_back({kind, start, length, record});
    };
    add(RegionKind::Leading, 0, directory.leadingSize);
    // The first byte not yet covered. After an entry at 0 with length 50, one at 60 adds a gap of
    // 10 bytes from 50.
    std::uint64_t at = directory.leadingSize;
    for (const EntrySpan& span : directory.spans) {
        add(RegionKind::Gap, at, span.start - at);
        add(RegionKind::Entry, span.start, span.length, span.record);
        at = span.start + span.length;
    }
    add(RegionKind::Gap, at, directory.directoryStart - at);
    add(RegionKind::Directory, directory.directoryStart, directory.bytes.size());
    const EndOfDirectory& end = directory.end;
    if (end.zip64) {
        // The locator stands directly before the end record, so its place is counted back from
        // there, and the Zip64 end region takes whatever lies before it.
        const std::uint64_t locator = end.endOffset - kZip64LocatorSize;
        add(RegionKind::Zip64End, end.endRecordsOffset, locator - end.endRecordsOffset);
        add(RegionKind::Zip64Locator, locator, kZip64LocatorSize);
    }
    add(RegionKind::EndRecord, end.endOffset, kEndSize);
    add(RegionKind::Comment, end.endOffset + kEndSize, end.comment.size());
    add(RegionKind::Trailing, directory.fileSize - end.trailing, end.trailing);
    return regions;
}

Status CheckUncoveredBytes(ArchiveReads& reads, const ZipDirectory& directory)
{
    for (const Region& region : LayoutOf(directory)) {
        if (region.kind == RegionKind::Leading && region.length >= kLocalSignature.size()) {
            Result<std::string> first = reads.Read(0, kLocalSignature.size());
            if (!first)
                return first.status();
            if (*first == kLocalSignature)
                return Status::Failure(std::string(kLeadingBytes) + " (" + Bytes(0, region.length) + ")" +
                                       std::string(kBeginWithLocalHeader));
        } else if (region.kind == RegionKind::Gap && directory.damaged.empty() && directory.overlap.empty()) {
            // Gaps are searched only when no entry is damaged or overlapping: such entries have no
            // span, so their own headers lie in gaps and would be reported as not listed.
            Result<std::optional<std::uint64_t>> found = FindLocalSignature(reads, region.start, region.length);
            if (!found)
                return found.status();
            if (*found)
                return Status::Failure(Bytes(region.start, region.length) + std::string(kNoEntryCovers) +
                                       std::to_string(**found) + std::string(kEntryNotListed));
        }
    }
    return Status::Ok();
}

} // namespace vorlane
