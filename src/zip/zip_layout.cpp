/*
 * Parses, checks and builds the records that hold a ZIP archive together, with their numbers
 * stored low byte first. Reading starts at the end of the file: EndSignatures lists candidates,
 * ParseEndRecordAt reads one, ApplyZip64End replaces its values with the wide ones, and
 * ParseCentralDirectory checks its records against the entry count. For one entry,
 * ParseLocalHeaderStart, CheckLocalHeaderRest and DataDescriptorSize run in that order, since each
 * uses what the one before put into the LocalHeader. EndRecords goes the other way and writes the
 * closing records. Nothing is kept between calls, and the Load and Store helpers do not check
 * ranges, so their callers test sizes first.
 */
#include "zip/zip_layout.h"
#include "zip/zip_texts.h"

#include <algorithm>
#include <optional>

namespace vorlane::zip {
namespace {

constexpr std::uint16_t kZip64Version = 45; // the version that reads ZIP64 records
// The record's own size field leaves out the 4-byte signature and the 8 bytes of the field itself,
// hence 12 less.
constexpr std::uint64_t kZip64EndRemaining = kZip64EndSize - 12;

void Append16(std::string& bytes, std::uint16_t value)
{
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>(value >> 8);
}

void Append32(std::string& bytes, std::uint32_t value)
{
    // Shifting instead of copying memory gives the same bytes on any host: 0x01020304 is written
    // as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xff);
}

void Append64(std::string& bytes, std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xff);
}

// Caps instead of cutting off high bits: 70000 becomes 65535, which tells a reader to look in the
// ZIP64 record, where a plain cast would give a believable 4464.
std::uint16_t Saturated16(std::uint64_t value)
{
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(value, kMax16));
}
std::uint32_t Saturated32(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, kMax32));
}

std::string EntryLabel(std::size_t index, std::string_view name)
{
    // Indexes count from 0 but messages from 1, so index 0 named a.txt reads "entry 1 (a.txt)". An
    // empty name leaves the brackets out.
    return "entry " + std::to_string(index + 1) + (name.empty() ? std::string() : " (" + std::string(name) + ")");
}

// The ZIP64 values of a central record: each one that its 16- or 32-bit
// field marks as too large is in the ZIP64 extra field, in this order.
Status ReadZip64Values(std::string_view extra, std::size_t extraStart, std::uint16_t disk, CentralRecord& record,
                       std::size_t index)
{
    // Has to come first: the loop below steps by the lengths the fields state, and this makes sure
    // that they stay inside extra.
    if (Status fits = CheckExtraFields(extra); !fits)
        return Status::Failure(EntryLabel(index, record.name) + std::string(kEntryHas) + fits.message());
    // Noted before anything is read, because take overwrites the very fields that hold the
    // markers.
    const bool wantUncompressed = record.uncompressedSize == kMax32;
    const bool wantCompressed = record.compressedSize == kMax32;
    const bool wantOffset = record.localOffset == kMax32;
    const bool wantDisk = disk == kMax16;
    std::uint32_t diskNumber = disk;
    bool found = false;
    for (std::size_t at = 0; at + 4 <= extra.size(); at += 4 + std::size_t{Load16(extra, at + 2)}) {
        // The first ZIP64 field counts; a repeated one is passed over and cannot change the values
        // again.
        if (Load16(extra, at) != kZip64ExtraId || found)
            continue;
        found = true;
        const std::string_view data = extra.substr(at + 4, Load16(extra, at + 2));
        // The field holds just the marked values, packed without gaps, so each position depends on
        // those before it. The offset is at byte 0 when it alone is marked and at byte 16 when
        // both sizes are marked too.
        std::size_t used = 0;
        auto take = [&](std::uint64_t& value) {
            if (used + 8 > data.size())
                return false;
            value = Load64(data, used);
            used += 8;
            return true;
        };
        bool complete = true;
        if (wantUncompressed)
            complete = take(record.uncompressedSize);
        if (complete && wantCompressed)
            complete = take(record.compressedSize);
        if (complete && wantOffset) {
            // Counted from the start of the central record, like the 42 that ParseCentralDirectory
            // sets for the 32-bit field. With a 5-byte name, the ZIP64 field first in the extra
            // field and both sizes in it, this is 46 + 5 + 0 + 4 + 16 = 71.
            record.offsetField = extraStart + at + 4 + used;
            record.offsetIn64 = true;
            complete = take(record.localOffset);
        }
        if (complete && wantDisk) {
            // The disk number takes 4 bytes here, not 8, so take does not fit it.
            complete = used + 4 <= data.size();
            if (complete)
                diskNumber = Load32(data, used);
        }
        if (!complete)
            return Status::Failure(EntryLabel(index, record.name) + std::string(kZip64FieldTooShort));
    }
    // A marker without a ZIP64 field is refused, as the true value is then unknown; a size of
    // exactly 0xffffffff therefore needs the field as well.
    if ((wantUncompressed || wantCompressed || wantOffset || wantDisk) && !found)
        return Status::Failure(EntryLabel(index, record.name) + std::string(kNoZip64Field));
    if (diskNumber != 0)
        return Status::Failure(std::string(kSeveralDisks));
    return Status::Ok();
}

// The sizes that a local header's ZIP64 field holds: both, the size first,
// or the one that its 32-bit field marks as too large (else the size).
struct LocalZip64Sizes {
    std::optional<std::uint64_t> uncompressed;
    std::optional<std::uint64_t> compressed;
};

// The first ZIP64 field of an extra field whose fields fit it, if any.
std::optional<std::string_view> Zip64Field(std::string_view extra)
{
    for (std::size_t at = 0; at + 4 <= extra.size(); at += 4 + std::size_t{Load16(extra, at + 2)})
        if (Load16(extra, at) == kZip64ExtraId)
            return extra.substr(at + 4, Load16(extra, at + 2));
    return std::nullopt;
}

// A field of 16 bytes or more gives both sizes. One of 8 to 15 bytes gives a single size: the
// compressed one if that alone is marked, otherwise the uncompressed one. A shorter field gives
// none, which passes if neither size is marked.
Result<LocalZip64Sizes> ReadLocalZip64Sizes(std::string_view data, const LocalHeader& header)
{
    LocalZip64Sizes sizes;
    if (data.size() >= 16) {
        sizes.uncompressed = Load64(data, 0);
        sizes.compressed = Load64(data, 8);
    } else if (data.size() >= 8) {
        if (header.compressedSize == kMax32 && header.uncompressedSize != kMax32)
            sizes.compressed = Load64(data, 0);
        else
            sizes.uncompressed = Load64(data, 0);
    }
    // After this test a marked size has a value, so CheckLocalHeaderRest can take it without
    // asking.
    if ((header.uncompressedSize == kMax32 && !sizes.uncompressed) ||
        (header.compressedSize == kMax32 && !sizes.compressed))
        return Status::Failure(std::string(kLocalZip64TooShort));
    return sizes;
}

} // namespace

// Needs at + 2 bytes in the view, since operator[] does not check. The casts matter where char is
// signed: a byte 0x80 would otherwise extend to a negative number and set the high bits.
std::uint16_t Load16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8));
}

std::uint32_t Load32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(Load16(bytes, at)) | (static_cast<std::uint32_t>(Load16(bytes, at + 2)) << 16);
}

std::uint64_t Load64(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint64_t>(Load32(bytes, at)) | (static_cast<std::uint64_t>(Load32(bytes, at + 4)) << 32);
}

// Overwrites four bytes in place and leaves the length as it is, so the string must already reach
// at + 4.
void Store32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

void Store64(std::string& bytes, std::size_t at, std::uint64_t value)
{
    for (std::size_t i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::vector<std::size_t> EndSignatures(std::string_view tail)
{
    std::vector<std::size_t> found;
    // Also keeps the subtraction for lastStart from wrapping on a short tail.
    if (tail.size() < kEndSize)
        return found;
    // kEndSignature as it stands in the file.
    constexpr std::string_view kWanted("PK\x05\x06", 4);
    const std::size_t lastStart = tail.size() - kEndSize;
    // A signature after lastStart has too few bytes behind it for a whole record. The search goes
    // on one byte after each hit.
    for (std::size_t at = tail.find(kWanted); at != std::string_view::npos && at <= lastStart;
         at = tail.find(kWanted, at + 1))
        found.push_back(at);
    // Nearest to the end of the file comes first. The earlier ones stay in the list, because an
    // archive comment may itself contain the signature.
    std::reverse(found.begin(), found.end());
    return found;
}

// Expects a whole end record at outer, as EndSignatures gives it. With outer at 100 and a stated
// comment length of 30, the comment spans 122 up to 152: an inner of 130 is in it, 152 is not. A
// comment that would run past the tail counts as none.
bool InCommentOf(std::string_view tail, std::size_t outer, std::size_t inner)
{
    const std::size_t commentStart = outer + kEndSize;
    const std::size_t commentEnd = commentStart + Load16(tail, outer + 20);
    return commentEnd <= tail.size() && inner >= commentStart && inner < commentEnd;
}

Result<EndOfDirectory> ParseEndRecordAt(std::string_view tail, std::size_t found, std::uint64_t tailOffset)
{
    // The order matters: the first test keeps the subtraction from wrapping, and the second makes
    // the four bytes available to Load32.
    if (found > tail.size() || tail.size() - found < kEndSize || Load32(tail, found) != kEndSignature)
        return Status::Failure(std::string(kNoEndRecord));
    const std::size_t commentSize = Load16(tail, found + 20);
    if (tail.size() - found - kEndSize < commentSize)
        return Status::Failure(std::string(kNoEndRecord));

    const std::uint16_t disk = Load16(tail, found + 4);
    const std::uint16_t directoryDisk = Load16(tail, found + 6);
    const std::uint16_t entriesHere = Load16(tail, found + 8);
    EndOfDirectory end;
    end.entries = Load16(tail, found + 10);
    end.directorySize = Load32(tail, found + 12);
    end.directoryOffset = Load32(tail, found + 16);
    end.comment = std::string(tail.substr(found + kEndSize, commentSize));
    // Bytes after the comment are counted, not refused. A 1000-byte tail with the record at 950
    // and a 10-byte comment leaves 1000 - 950 - 22 - 10 = 18.
    end.trailing = tail.size() - found - kEndSize - commentSize;
    end.endOffset = tailOffset + found;
    end.endRecordsOffset = end.endOffset;
    // The locator has a fixed size and stands directly before the end record, so one look is
    // enough; a record too near the start of the tail has no room for it.
    end.zip64 = found >= kZip64LocatorSize && Load32(tail, found - kZip64LocatorSize) == kZip64LocatorSignature;
    end.oneDisk = disk == 0 && directoryDisk == 0 && entriesHere == end.entries;
    if (end.zip64) {
        const std::size_t locator = found - kZip64LocatorSize;
        const std::uint32_t zip64Disk = Load32(tail, locator + 4);
        const std::uint32_t disks = Load32(tail, locator + 16);
        // A total of 0 disks is let through like 1.
        if (zip64Disk != 0 || disks > 1)
            return Status::Failure(std::string(kSeveralDisks));
        end.zip64EndOffset = Load64(tail, locator + 8);
        // The locator's position for now: ApplyZip64End measures the ZIP64 end record against it
        // and then moves it to that record's start.
        end.endRecordsOffset = tailOffset + locator;
        return end;
    }
    // Without a locator the 16-bit disk fields are final. With one, oneDisk is just recorded, and
    // ApplyZip64End tests the wide disk numbers.
    if (!end.oneDisk)
        return Status::Failure(std::string(kSeveralDisks));
    return end;
}

// A field at its maximum is a marker, so an end record that gives exactly 65535 entries also asks
// for ZIP64.
bool EndRecordNeedsZip64(const EndOfDirectory& end)
{
    return end.entries == kMax16 || end.directorySize == kMax32 || end.directoryOffset == kMax32;
}

// Expects the bytes found at end.zip64EndOffset and an end fresh from ParseEndRecordAt. It changes
// end after the last check has passed, so a failure leaves it as it was.
Status ApplyZip64End(std::string_view record, EndOfDirectory& end)
{
    if (record.size() < kZip64EndSize || Load32(record, 0) != kZip64EndSignature)
        return Status::Failure(std::string(kZip64EndRecordMissing));
    const std::uint64_t remaining = Load64(record, 4);
    // The record must end exactly where the locator begins: with 44 bytes remaining and the
    // locator at 5000, it has to start at 4944. The offsets are compared before they are
    // subtracted, so the difference cannot wrap.
    if (remaining < kZip64EndRemaining || end.zip64EndOffset > end.endRecordsOffset ||
        end.endRecordsOffset - end.zip64EndOffset != 12 + remaining)
        return Status::Failure(std::string(kZip64EndRecordMisplaced));
    const std::uint32_t disk = Load32(record, 16);
    const std::uint32_t directoryDisk = Load32(record, 20);
    const std::uint64_t entriesHere = Load64(record, 24);
    const std::uint64_t entries = Load64(record, 32);
    const std::uint64_t size = Load64(record, 40);
    const std::uint64_t offset = Load64(record, 48);
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries)
        return Status::Failure(std::string(kSeveralDisks));
    // The end record's own fields hold the values too unless they were too large.
    if ((end.entries != kMax16 && end.entries != entries) ||
        (end.directorySize != kMax32 && end.directorySize != size) ||
        (end.directoryOffset != kMax32 && end.directoryOffset != offset))
        return Status::Failure(std::string(kEndRecordsDisagree));
    end.entries = entries;
    end.directorySize = size;
    end.directoryOffset = offset;
    // From here on the closing records begin at the ZIP64 end record. A second call would fail the
    // distance test above, as the distance is now 0.
    end.endRecordsOffset = end.zip64EndOffset;
    return Status::Ok();
}

bool HasBackslashFolders(const CentralRecord& record)
{
    constexpr std::uint8_t kMadeOnMsDos = 0;
    // One forward slash anywhere rules the name out: a\b.txt counts, a/b\c.txt does not.
    return record.madeOn == kMadeOnMsDos && record.name.find('/') == std::string_view::npos &&
           record.name.find('\\') != std::string_view::npos;
}

Result<std::vector<CentralRecord>> ParseCentralDirectory(std::string_view directory, std::uint64_t entries,
                                                         bool countWraps)
{
    std::vector<CentralRecord> records;
    // The stated count is bounded by what the directory has room for: a claim of four billion
    // entries over 460 bytes reserves 10 records.
    records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entries, directory.size() / kCentralHeaderSize)));
    std::size_t at = 0;
    // Runs until the directory is used up, not until entries is reached, so stray bytes after the
    // last record fail as a damaged one.
    while (at < directory.size()) {
        const std::size_t index = records.size();
        if (directory.size() - at < kCentralHeaderSize || Load32(directory, at) != kCentralHeaderSignature)
            return Status::Failure(std::string(kDirectoryRecordOfEntry) + std::to_string(index + 1) +
                                   std::string(kRecordDamaged));
        const std::size_t nameSize = Load16(directory, at + 28);
        const std::size_t extraSize = Load16(directory, at + 30);
        const std::size_t commentSize = Load16(directory, at + 32);
        // At most 46 + 3 * 65535 = 196651, so the sum cannot overflow.
        const std::size_t size = kCentralHeaderSize + nameSize + extraSize + commentSize;
        if (directory.size() - at < size)
            return Status::Failure(std::string(kDirectoryRecordOfEntry) + std::to_string(index + 1) +
                                   std::string(kRecordRunsPastDirectory));
        CentralRecord record;
        record.start = at;
        record.size = size;
        record.name = directory.substr(at + kCentralHeaderSize, nameSize);
        record.flags = Load16(directory, at + 8);
        record.method = Load16(directory, at + 10);
        record.crc = Load32(directory, at + 16);
        record.compressedSize = Load32(directory, at + 20);
        record.uncompressedSize = Load32(directory, at + 24);
        record.localOffset = Load32(directory, at + 42);
        // Where the 32-bit offset stands within the record; ReadZip64Values replaces it if the
        // offset is in the ZIP64 field.
        record.offsetField = 42;
        record.madeOn = static_cast<std::uint8_t>(Load16(directory, at + 4) >> 8);
        record.modified = Load32(directory, at + 12);
        const std::size_t extraStart = kCentralHeaderSize + nameSize;
        // Comes after the 32-bit fields are filled in, because their markers decide what is read
        // from the extra field.
        if (Status read = ReadZip64Values(directory.substr(at + extraStart, extraSize), extraStart,
                                          Load16(directory, at + 34), record, index);
            !read)
            return read;
        records.push_back(record);
        at += size;
    }
    // With countWraps, a 16-bit count that has overflowed is accepted: 70000 records match a
    // stated 4464, since 70000 % 65536 = 4464.
    const bool wrapped = countWraps && records.size() > kMax16 && records.size() % (std::size_t{kMax16} + 1) == entries;
    if (records.size() != entries && !wrapped)
        return Status::Failure(std::string(kDirectoryHolds) + std::to_string(records.size()) +
                               std::string(kEntriesWhereEndRecordSays) + std::to_string(entries));
    return records;
}

// Needs just the fixed part. The resulting headerSize says how many bytes CheckLocalHeaderRest
// must then get, and wide sizes still stand as markers until that call.
Result<LocalHeader> ParseLocalHeaderStart(std::string_view fixed)
{
    if (fixed.size() < kLocalHeaderSize || Load32(fixed, 0) != kLocalHeaderSignature)
        return Status::Failure(std::string(kNoLocalHeader));
    LocalHeader header;
    header.flags = Load16(fixed, 6);
    header.modified = Load32(fixed, 10);
    header.method = Load16(fixed, 8);
    header.crc = Load32(fixed, 14);
    header.compressedSize = Load32(fixed, 18);
    header.uncompressedSize = Load32(fixed, 22);
    header.nameSize = Load16(fixed, 26);
    header.headerSize = kLocalHeaderSize + header.nameSize + Load16(fixed, 28);
    return header;
}

Status CheckExtraFields(std::string_view extra)
{
    std::size_t at = 0;
    // A field is a 4-byte header and its data. One that states 8 bytes with 6 left fails here,
    // which also keeps at from going past the end.
    for (; at + 4 <= extra.size(); at += 4 + std::size_t{Load16(extra, at + 2)})
        if (extra.size() - at - 4 < Load16(extra, at + 2))
            return Status::Failure(std::string(kExtraFieldRunsPast));
    // The one to three bytes that may be left are too few for a field header and pass if they are
    // zero.
    if (extra.find_first_not_of('\0', at) != std::string_view::npos)
        return Status::Failure(std::string(kExtraFieldUnpadded));
    return Status::Ok();
}

Status CheckLocalHeaderRest(std::string_view rest, const CentralRecord& central, LocalHeader& header)
{
    // The length comes first: once it matches, rest is exactly the name and the extra field, and
    // both can be cut from it.
    if (rest.size() + kLocalHeaderSize != header.headerSize || header.nameSize != central.name.size() ||
        rest.substr(0, header.nameSize) != central.name)
        return Status::Failure(std::string(kLocalHeaderOtherName));
    if (header.method != central.method)
        return Status::Failure(std::string(kLocalHeaderMethod) + std::to_string(header.method) +
                               std::string(kCentralDirectoryGives) + std::to_string(central.method));
    if (header.flags != central.flags)
        return Status::Failure(std::string(kLocalHeaderOtherFlags));
    if (header.modified != central.modified)
        return Status::Failure(std::string(kLocalHeaderOtherTime));
    const std::string_view extra = rest.substr(header.nameSize);
    if (Status fits = CheckExtraFields(extra); !fits)
        return Status::Failure(std::string(kLocalHeaderHas) + fits.message());
    const bool descriptor = (header.flags & kFlagDataDescriptor) != 0;
    // With a data descriptor the local fields are zero (some writers fill
    // them in); the descriptor is checked after the data.
    auto differs = [descriptor](std::uint64_t local, std::uint64_t expected) {
        // With a descriptor, a local CRC of 0 passes against any central value, but a wrong one
        // that is not 0 still fails. Without a descriptor, 0 must match too.
        return local != expected && !(descriptor && local == 0);
    };
    auto sizeFailure = [](std::string_view what, std::uint64_t local, std::uint64_t expected) {
        return Status::Failure(std::string(what) + std::to_string(local) + std::string(kBytesCentralDirectoryGives) +
                               std::to_string(expected));
    };
    const std::optional<std::string_view> zip64 = Zip64Field(extra);
    header.zip64 = zip64.has_value();
    if (zip64) {
        // Reads the markers in header, so it must run before they are replaced below.
        Result<LocalZip64Sizes> sizes = ReadLocalZip64Sizes(*zip64, header);
        if (!sizes)
            return sizes.status();
        // Both the 32-bit fields and the ZIP64 field must give the central values.
        if (sizes->compressed && differs(*sizes->compressed, central.compressedSize))
            return sizeFailure(kLocalHeaderCompressedSize, *sizes->compressed, central.compressedSize);
        if (sizes->uncompressed && differs(*sizes->uncompressed, central.uncompressedSize))
            return sizeFailure(kLocalHeaderGivesSize, *sizes->uncompressed, central.uncompressedSize);
        // Replaces the marker, so that the comparison further down sees the true size. If there is
        // no ZIP64 field, the marker stays and is compared as an ordinary number.
        if (header.compressedSize == kMax32)
            header.compressedSize = *sizes->compressed;
        if (header.uncompressedSize == kMax32)
            header.uncompressedSize = *sizes->uncompressed;
    }
    const bool encrypted = (header.flags & kFlagEncryptedData) != 0;
    // For an encrypted entry with a descriptor the local CRC may hold anything; DataDescriptorSize
    // still compares the one after the data.
    if (!(encrypted && descriptor) && differs(header.crc, central.crc))
        return Status::Failure(std::string(kLocalHeaderOtherCrc));
    if (differs(header.compressedSize, central.compressedSize))
        return sizeFailure(kLocalHeaderCompressedSize, header.compressedSize, central.compressedSize);
    if (differs(header.uncompressedSize, central.uncompressedSize))
        return sizeFailure(kLocalHeaderGivesSize, header.uncompressedSize, central.uncompressedSize);
    return Status::Ok();
}

Result<std::size_t> DataDescriptorSize(std::string_view following, const CentralRecord& central,
                                       const LocalHeader& header)
{
    // Tests a layout whose CRC stands at the given position, followed by two sizes that take 8 or
    // 16 bytes together. The length is tested before the loads. The compressed size is at 4 in
    // both widths, the uncompressed one at 8 or 12.
    auto matches = [&](std::size_t at, std::size_t sizes) {
        if (following.size() < at + 4 + sizes)
            return false;
        const bool wide = sizes == 16;
        const std::uint64_t compressed = wide ? Load64(following, at + 4) : Load32(following, at + 4);
        const std::uint64_t uncompressed = wide ? Load64(following, at + 12) : Load32(following, at + 8);
        return Load32(following, at) == central.crc && compressed == central.compressedSize &&
               uncompressed == central.uncompressedSize;
    };
    const bool signature = following.size() >= 4 && Load32(following, 0) == kDataDescriptorSignature;
    // The width the local header suggests first; a writer may give 64-bit
    // sizes without a ZIP64 field, and readers take them where they agree.
    const std::size_t widths[] = {header.zip64 ? 16u : 8u, header.zip64 ? 8u : 16u};
    for (const std::size_t sizes : widths) {
        // The signature is optional, and a CRC can happen to equal it, so the layout without one
        // is tried as well. The results are 16 or 24 bytes with a signature, 12 or 20 without.
        if (signature && matches(4, sizes))
            return 4 + 4 + sizes;
        if (matches(0, sizes))
            return 4 + sizes;
    }
    return Status::Failure(std::string(kDataDescriptorDisagrees));
}

std::string EndRecords(std::uint64_t entries, std::uint64_t directorySize, std::uint64_t directoryOffset,
                       std::string_view comment, bool forceZip64)
{
    std::string bytes;
    // Reaching the maximum is enough, because a reader takes that value for a marker, as
    // EndRecordNeedsZip64 does.
    if (forceZip64 || entries >= kMax16 || directorySize >= kMax32 || directoryOffset >= kMax32) {
        Append32(bytes, kZip64EndSignature);
        Append64(bytes, kZip64EndRemaining);
        Append16(bytes, kZip64Version);
        Append16(bytes, kZip64Version);
        Append32(bytes, 0); // this disk
        Append32(bytes, 0); // the directory's disk
        Append64(bytes, entries);
        Append64(bytes, entries);
        Append64(bytes, directorySize);
        Append64(bytes, directoryOffset);
        Append32(bytes, kZip64LocatorSignature);
        Append32(bytes, 0);
        // Where the ZIP64 end record starts, which holds if these bytes are written straight after
        // the directory: at offset 1000 with 200 bytes it is 1200.
        Append64(bytes, directoryOffset + directorySize);
        Append32(bytes, 1); // disks in all
    }
    Append32(bytes, kEndSignature);
    Append16(bytes, 0);
    Append16(bytes, 0);
    Append16(bytes, Saturated16(entries));
    Append16(bytes, Saturated16(entries));
    Append32(bytes, Saturated32(directorySize));
    Append32(bytes, Saturated32(directoryOffset));
    // The length is capped here and the bytes by kMaxCommentSize below; the two limits must agree,
    // or a long comment would not have its stated length.
    Append16(bytes, Saturated16(comment.size()));
    bytes.append(comment.substr(0, kMaxCommentSize));
    return bytes;
}

// Looks at the signature alone; fewer than four bytes give false.
bool ReadsAsLocator(std::string_view fourBytes)
{
    return fourBytes.size() >= 4 && Load32(fourBytes, 0) == kZip64LocatorSignature;
}

} // namespace vorlane::zip
