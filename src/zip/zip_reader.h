#pragma once

#include "sys/status.h"
#include "zip/zip_layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// Where one entry's local record lies in the file, checked against its
// central record: header, data, data descriptor.
struct EntrySpan {
    std::uint64_t start = 0;
    std::uint64_t length = 0;    // header, data and data descriptor
    std::uint64_t dataStart = 0; // the entry's data
    std::size_t record = 0;      // index in the directory
};

// An entry whose local record does not read as its central record says.
struct LocalRecordDamage {
    std::size_t record = 0; // index in the directory
    std::string message;    // naming the entry
};

// The central directory of an archive and where each entry's local record
// lies, read without touching the entries' data: memory grows with the
// directory, never with the archive. Bytes before the first entry (a
// self-extractor's program), between entries where no entry's record is
// (gaps without a local header) and after the end record (padding to a block
// size) are not part of it; offsets that a writer stored relative to the
// archive's own start rather than the file's are shifted, so every
// localOffset here is a position in the file.
struct ZipDirectory {
    std::uint64_t fileSize = 0;
    zip::EndOfDirectory end;
    std::uint64_t directoryStart = 0;        // where the central directory begins in the file
    std::uint64_t base = 0;                  // added to every stored offset
    std::uint64_t leadingSize = 0;           // bytes before the first entry (or the directory)
    std::vector<char> bytes;                 // the directory as stored (a vector: its data stays put when moved)
    std::vector<zip::CentralRecord> records; // their names point into bytes
    std::vector<EntrySpan> spans;            // every entry's local record, in file order
    // Read with LocalDamage::Collect: the entries whose local records are
    // damaged (they have no span), and records that overlap.
    std::vector<LocalRecordDamage> damaged;
    std::string overlap;
};

// Asked between pieces of work; true stops it with a failure.
using StopRequested = std::function<bool()>;
inline constexpr std::string_view kStopped = "stopped on request";

// Reads the directory of an archive and checks it against the file. The end
// record is the one readers take: the last in the file. An end record in the
// comment of an earlier one is the comment's, unless both describe a whole
// archive, which is refused (readers disagree on such a file); no other end
// record is ever tried. The file must read as leading bytes, the entries
// (each local header checked against its central record, its data and data
// descriptor), the central directory, the ZIP64 end records, the end record,
// its comment and trailing bytes; leading bytes that begin with a local
// header, or a local header in bytes that no entry covers, are refused. A
// failed read ends the reading with its offset and the system's reason.
//
// With LocalDamage::Collect (a check that names every damaged entry), local
// records that are damaged or overlap are listed in the directory instead,
// and bytes between records are not searched where there are such.
enum class LocalDamage { Refuse, Collect };
Result<ZipDirectory> ReadZipDirectory(int archive, const StopRequested& stop = {},
                                      LocalDamage damage = LocalDamage::Refuse);

// The parts of an accepted archive's file, in file order; together they cover
// every byte of it exactly once.
enum class RegionKind { Leading, Entry, Gap, Directory, Zip64End, Zip64Locator, EndRecord, Comment, Trailing };
struct Region {
    RegionKind kind = RegionKind::Leading;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::size_t record = 0; // the entry's index in the directory, for an Entry
};
std::vector<Region> LayoutOf(const ZipDirectory& directory);

// The spans of the chosen entries (indices into directory.records), in file order.
std::vector<EntrySpan> SpansOf(const ZipDirectory& directory, const std::vector<std::size_t>& chosen);

// "entry 3 (plugins/a.jar)": how failures name an entry.
std::string EntryLabel(const zip::CentralRecord& record, std::size_t index);

// Reads up to size bytes at offset (fewer only at the end of the file). A
// failure names the offset and the system's reason.
Status ReadFileAt(int fd, std::uint64_t offset, std::size_t size, char* into, std::size_t& got);

// True when a failure (of this layer, or one that quotes it) is a failed read
// of the file rather than something the file holds: it is never a reason to
// go on without what the read would have given.
bool IsReadFailure(const Status& failure);

} // namespace vorlane
