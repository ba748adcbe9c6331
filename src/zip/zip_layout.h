#pragma once

#include "sys/status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The records of a zip archive that a rewrite reads and writes, decoded from
// and encoded to bytes already in memory (no file access here). Every field
// read is checked: a record that does not fit its bytes, a wrong signature or
// a field that would need a 64-bit value the record does not carry is a
// failure, never a guess.
namespace vorlane::zip {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr std::uint32_t kDataDescriptorSignature = 0x08074b50;

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kMaxCommentSize = 0xffff;

inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
inline constexpr std::uint16_t kFlagEncryptedData = 1;
inline constexpr std::uint16_t kFlagDataDescriptor = 1u << 3;

inline constexpr std::uint16_t kMax16 = 0xffff;
inline constexpr std::uint32_t kMax32 = 0xffffffff;

std::uint16_t Load16(std::string_view bytes, std::size_t at);
std::uint32_t Load32(std::string_view bytes, std::size_t at);
std::uint64_t Load64(std::string_view bytes, std::size_t at);
void Store32(std::string& bytes, std::size_t at, std::uint32_t value);
void Store64(std::string& bytes, std::size_t at, std::uint64_t value);

// Where the central directory is, from the end records.
struct EndOfDirectory {
    std::uint64_t entries = 0; // as the end records say; a 16-bit count may have wrapped
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;  // as stored: relative to the archive's first byte plus `base`
    std::uint64_t endRecordsOffset = 0; // where the ZIP64 end record, or else the end record, begins
    std::uint64_t endOffset = 0;        // where the end record begins
    bool zip64 = false;                 // a ZIP64 locator stands before the end record
    std::uint64_t zip64EndOffset = 0;   // from the locator, when zip64
    std::uint64_t trailing = 0;         // bytes after the end record's comment, not part of the archive
    std::string comment;
    bool oneDisk = true; // the end record's own disk fields say one disk (ZIP64 ones may leave them at maximum)
};

// Decodes the end record that begins at `at` in tail (the last bytes of the
// archive, which begin at tailOffset and end at the end of the file). The
// comment must fit in the file; what follows it is counted as trailing. When
// a ZIP64 locator precedes it, zip64 is set and the caller reads the ZIP64
// end record with ApplyZip64End.
Result<EndOfDirectory> ParseEndRecordAt(std::string_view tail, std::size_t at, std::uint64_t tailOffset);

// Where an end record's signature stands in tail with room for the record
// after it, from the end backwards: the first is the one that readers take.
std::vector<std::size_t> EndSignatures(std::string_view tail);

// True when the record at `inner` lies in the comment of the end record at
// `outer` (both positions in tail), that comment fitting in tail.
bool InCommentOf(std::string_view tail, std::size_t outer, std::size_t inner);

// True when the end record fields need the ZIP64 end record (a field is at
// its maximum).
bool EndRecordNeedsZip64(const EndOfDirectory& end);

// Completes end with the ZIP64 end record (its first kZip64EndSize bytes).
Status ApplyZip64End(std::string_view record, EndOfDirectory& end);

// One record of the central directory.
struct CentralRecord {
    std::size_t start = 0; // within the directory's bytes
    std::size_t size = 0;
    std::string_view name; // raw bytes, pointing into the directory's bytes
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localOffset = 0;
    std::size_t offsetField = 0; // where the local header's offset is, from start
    bool offsetIn64 = false;     // 8 bytes in the ZIP64 extra field, else the 4-byte field
    std::uint8_t madeOn = 0;     // the system of the writer (high byte of "version made by"): 0 MS-DOS
    std::uint32_t modified = 0;  // DOS time and date (high half)
};

// True when unzip extracts the record's name with "/" for each "\\": a name
// that an MS-DOS writer stored with "\\" and without any "/".
bool HasBackslashFolders(const CentralRecord& record);

// Decodes a central directory that must hold exactly `entries` records and
// nothing else. Where countWraps (no ZIP64 end record), `entries` may be
// the true count modulo 65,536, as writers without ZIP64 records give it.
Result<std::vector<CentralRecord>> ParseCentralDirectory(std::string_view directory, std::uint64_t entries,
                                                         bool countWraps = false);

// What the local record of an entry spans, from its header (the fixed part
// with its name and extra field, as read from the file).
struct LocalHeader {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t modified = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0; // 32-bit fields; CheckLocalHeaderRest completes them from ZIP64
    std::uint64_t uncompressedSize = 0;
    std::size_t nameSize = 0;
    std::size_t headerSize = 0; // fixed part + name + extra field
    bool zip64 = false;         // it carries a ZIP64 extra field (64-bit data descriptor sizes)
};

// Reads the fixed part (kLocalHeaderSize bytes) of a local header.
Result<LocalHeader> ParseLocalHeaderStart(std::string_view fixed);
// Checks the local header against the central record and completes it from
// its name and extra field (the bytes after the fixed part): the same name,
// method, flags and modification time, an extra field whose fields fit it, ZIP64 sizes that
// agree, and where no data descriptor follows the data the same CRC-32 and
// sizes. With a data descriptor, zero fields stand for the values that follow
// the data, and an encrypted entry's CRC-32 field is not compared (a writer
// to a pipe may keep other data there). A mismatch says which field differs.
Status CheckLocalHeaderRest(std::string_view rest, const CentralRecord& central, LocalHeader& header);

// Checks that the fields of an extra field fit it; what follows the last
// field, fewer than 4 bytes, must be zeros (padding).
Status CheckExtraFields(std::string_view extra);

// Length of the data descriptor that begins at following (the bytes after the
// entry's data, up to 24 of them): with or without its signature, with 32- or
// 64-bit sizes (the form the local header suggests first); its values must be
// the central record's.
Result<std::size_t> DataDescriptorSize(std::string_view following, const CentralRecord& central,
                                       const LocalHeader& header);

// The end records for a central directory of `entries` records: a ZIP64 end
// record and locator first when a count or offset does not fit the end record,
// or when forceZip64 (the bytes before the end record would otherwise read as
// a ZIP64 locator).
std::string EndRecords(std::uint64_t entries, std::uint64_t directorySize, std::uint64_t directoryOffset,
                       std::string_view comment, bool forceZip64 = false);

// True when 4 bytes, the first of the 20 before an end record, are the ZIP64
// locator's signature: a reader would take them for one.
bool ReadsAsLocator(std::string_view fourBytes);

} // namespace vorlane::zip
