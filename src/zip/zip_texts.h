/*
 * Holds sentence fragments as constants that are joined with numbers, names and library messages
 * into one line of text. The verifier builds an entry's message as its label, kEntryDamaged and a
 * reason, so the reasons start in lower case and carry no full stop. Spaces and commas at a
 * fragment's edges belong to the joined sentence, and dropping one runs words together. The
 * constants are views over literals, which callers wrap in std::string before joining them with +.
 */
#pragma once

#include <string_view>

// The texts of the zip layer that reach the user: why an archive cannot be
// read or written. Pieces that start or end with a space have an entry
// number, a count or a size between them.
namespace vorlane {

// Checking an entry's data against its CRC-32 and sizes: "entry 3 (a.jar)"
// and kEntryDamaged come before what is wrong with it.
inline constexpr std::string_view kEntryDamaged = " is damaged: ";
// Given when a read comes back shorter than asked, as for data of 500 bytes where the file stops
// after 300. A read that fails outright keeps its own message.
inline constexpr std::string_view kEndsInsideData = "the archive ends inside its data";
// Stored data is the file's bytes unchanged, so both sizes must be equal; 100 against 120 is
// damage that shows before a byte is read.
inline constexpr std::string_view kStoredSizesDiffer = "stored, yet its sizes differ";
// Reported as soon as the output passes the recorded size, so the true total is unknown and only
// the recorded one is named, with kBytes after it.
inline constexpr std::string_view kDecompressesToMore = "it decompresses to more than its size of ";
inline constexpr std::string_view kDecompressesToFewer = "it decompresses to fewer bytes than its size of ";
inline constexpr std::string_view kBytes = " bytes";
inline constexpr std::string_view kDecompressesTo = "it decompresses to ";
inline constexpr std::string_view kBytesNot = " bytes, not ";
// The input ran out before the decoder reached its end; kCompressedEndsEarly is the opposite case,
// where the decoder was finished and input was left over.
inline constexpr std::string_view kCompressedEndsTooSoon = "its compressed data ends too soon";
inline constexpr std::string_view kCompressedEndsEarly = "its compressed data ends before its compressed size";
// Both checksums are written as eight hex digits: its CRC-32 is 0000002a, the directory says
// 0000002b.
inline constexpr std::string_view kCrcIs = "its CRC-32 is ";
inline constexpr std::string_view kDirectorySays = ", the directory says ";
// "its " + the method's name + kCannotDecompress + the library's reason.
inline constexpr std::string_view kIts = "its ";
inline constexpr std::string_view kCannotDecompress = " data cannot be decompressed: ";
inline constexpr std::string_view kDataError = "data error";
inline constexpr std::string_view kNotBzip2Data = "not bzip2 data";
inline constexpr std::string_view kOutOfMemory = "out of memory";
inline constexpr std::string_view kUnsupportedOptions = "options this library does not support";
inline constexpr std::string_view kLzmaHeaderCutShort = "its LZMA header is cut short";
// LZMA properties are five bytes, one for the literal and position bits and four for the
// dictionary size, so a header that announces 7 reads: its LZMA header gives properties of 7
// bytes, not 5.
inline constexpr std::string_view kLzmaPropertiesSize = "its LZMA header gives properties of ";
inline constexpr std::string_view kBytesNotFive = " bytes, not 5";
inline constexpr std::string_view kLzmaPropertiesDamaged = "its LZMA properties are damaged";
inline constexpr std::string_view kCannotStartDecompressing = "cannot start decompressing: out of memory";
// Why an entry's data is not checked: its reason in place of a method's name.
inline constexpr std::string_view kEncrypted = "encrypted";
inline constexpr std::string_view kAesEncrypted = "AES-encrypted";

inline constexpr std::string_view kSeveralDisks = "the archive spans several disks, which is not supported";
inline constexpr std::string_view kNoEndRecord = "no end of central directory record: not a zip archive, or cut short";
inline constexpr std::string_view kZip64EndRecordMissing = "the ZIP64 end record is missing where its locator points";
inline constexpr std::string_view kZip64EndRecordMisplaced = "the ZIP64 end record does not end at its locator";
inline constexpr std::string_view kEndRecordsDisagree = "the end record and the ZIP64 end record disagree";
inline constexpr std::string_view kNoLocalHeader = "no local header where the central directory points";
// The format writes an entry's name, flags, time, CRC-32 and sizes both locally and in the
// directory. Where the copies differ, a reader that goes by one and a reader that goes by the
// other see different entries.
inline constexpr std::string_view kLocalHeaderOtherName = "its local header names another entry";
inline constexpr std::string_view kLocalHeaderOtherFlags =
    "its local header gives other flags than the central directory";
inline constexpr std::string_view kLocalHeaderOtherTime =
    "its local header gives another modification time than the central directory";
inline constexpr std::string_view kLocalHeaderOtherCrc =
    "its local header gives another CRC-32 than the central directory";
// With general purpose flag bit 3 the CRC-32 and sizes follow the data in a descriptor, and the
// local header may leave them zero.
inline constexpr std::string_view kDataDescriptorDisagrees =
    "its data descriptor is missing or disagrees with the central directory";
inline constexpr std::string_view kLocalHeaderRunsIntoDirectory = "its local header runs into the central directory";
inline constexpr std::string_view kDataRunsIntoDirectory = "its data runs into the central directory";
// After "entry 3 (a.jar)": two local records share bytes.
inline constexpr std::string_view kOverlapsEntryBefore = " overlaps the entry before it";
inline constexpr std::string_view kDirectoryRecordOfEntry = "the central directory record of entry ";
inline constexpr std::string_view kRecordDamaged = " is damaged";
inline constexpr std::string_view kRecordRunsPastDirectory = " runs past the directory";
inline constexpr std::string_view kDirectoryHolds = "the central directory holds ";
inline constexpr std::string_view kEntriesWhereEndRecordSays = " entries where the end record says ";
inline constexpr std::string_view kLocalHeaderMethod = "its local header gives compression method ";
inline constexpr std::string_view kCentralDirectoryGives = ", the central directory ";
// kBytesCentralDirectoryGives joins the two numbers: its local header gives a compressed size of
// 80 bytes, the central directory 90.
inline constexpr std::string_view kLocalHeaderCompressedSize = "its local header gives a compressed size of ";
inline constexpr std::string_view kLocalHeaderGivesSize = "its local header gives a size of ";
inline constexpr std::string_view kBytesCentralDirectoryGives = " bytes, the central directory ";
inline constexpr std::string_view kZip64LocatorOutside = "the ZIP64 locator points outside the archive";
inline constexpr std::string_view kDirectoryEndMisplaced =
    "the central directory does not end where the end records begin";
inline constexpr std::string_view kArchiveEndsInDirectory = "the archive ends inside its central directory";
inline constexpr std::string_view kArchiveNotRegularFile = "the archive is not a regular file";
inline constexpr std::string_view kTooShortForZip = "the file is too short to be a zip archive";
inline constexpr std::string_view kCannotReadArchive = "cannot read the archive: ";
inline constexpr std::string_view kCannotReadArchiveAt = "cannot read the archive at byte ";
inline constexpr std::string_view kPointsOutsideEntries = "it points outside the archive's entries";
inline constexpr std::string_view kLocalHeaderHas = "its local header has ";
// An extra field is a two-byte id, a two-byte length and that many bytes; a length of 20 with 8
// bytes left runs past the end.
inline constexpr std::string_view kExtraFieldRunsPast = "an extra field that runs past its end";
inline constexpr std::string_view kExtraFieldUnpadded = "bytes after its last extra field that are not padding";
inline constexpr std::string_view kLocalZip64TooShort = "its local header's ZIP64 field is too short for its sizes";
// After an entry's label.
inline constexpr std::string_view kEntryHas = " has ";
// Each 64-bit size takes eight bytes, so an entry that marks both sizes needs 16 there, and a
// field of 8 is too short.
inline constexpr std::string_view kZip64FieldTooShort = " has a ZIP64 field too short for its sizes";
inline constexpr std::string_view kNoZip64Field = " marks 64-bit values but has no ZIP64 field";
// An archive comment may hold any bytes, an end record's signature included. The pieces join to:
// two end records describe a whole archive, at byte 900 and inside its comment at byte 950:
// readers disagree which one is the archive.
inline constexpr std::string_view kEndRecordsDisagreeAt = "two end records describe a whole archive, at byte ";
inline constexpr std::string_view kAndInItsComment = " and inside its comment at byte ";
inline constexpr std::string_view kReadersDisagree = ": readers disagree which one is the archive";
inline constexpr std::string_view kLeadingBytes = "the bytes before the first entry";
inline constexpr std::string_view kBeginWithLocalHeader =
    " begin with a local header the central directory does not list (another archive, or an end record missing)";
inline constexpr std::string_view kBytesFrom = "bytes ";
inline constexpr std::string_view kBytesTo = " to ";
inline constexpr std::string_view kNoEntryCovers = ", which no entry covers, hold a local header at byte ";
inline constexpr std::string_view kEntryNotListed = ": an entry the central directory does not list";
inline constexpr std::string_view kArchiveEndsInEntry = "the archive ends inside an entry";
inline constexpr std::string_view kKeptEndRecordAt = "the new archive would hold an end record at byte ";
inline constexpr std::string_view kCoversTheNewOne =
    " whose comment covers its own end record: readers could take either";
inline constexpr std::string_view kCannotReadBackNewArchive = "cannot read back the new archive";
inline constexpr std::string_view kCannotWriteNewArchive = "cannot write the new archive: ";
inline constexpr std::string_view kCannotCopyWithinArchive = "cannot copy within the archive: ";
inline constexpr std::string_view kNewArchiveDiffers = ": the new archive does not hold what was copied: ";
inline constexpr std::string_view kLocalHeaderOtherLength = "its local header has another length than the one copied";
inline constexpr std::string_view kNewArchiveOtherSize = "the new archive has another size than was written";
// A rewrite tells damage the archive already held from damage that only the new archive has; this
// text is for the second and says that the source is whole.
inline constexpr std::string_view kNewArchiveDamaged = "the new archive came out damaged, the archive is whole: ";
inline constexpr std::string_view kNewDirectoryDiffers =
    "the new archive's central directory does not read back as written";

} // namespace vorlane
