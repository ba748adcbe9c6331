#pragma once

#include "sys/status.h"
#include "zip/zip_layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// The central directory of an archive, read without touching the entries'
// data: memory grows with the directory, never with the archive. Bytes before
// the first entry (a self-extractor's program) and after the end record
// (padding to a block size) are not part of it; offsets that a writer stored
// relative to the archive's own start rather than the file's are shifted, so
// every localOffset here is a position in the file.
struct ZipDirectory {
    std::uint64_t fileSize = 0;
    zip::EndOfDirectory end;
    std::uint64_t directoryStart = 0;        // where the central directory begins in the file
    std::uint64_t base = 0;                  // added to every stored offset
    std::uint64_t leadingSize = 0;           // bytes before the first entry (or the directory)
    std::vector<char> bytes;                 // the directory as stored (a vector: its data stays put when moved)
    std::vector<zip::CentralRecord> records; // their names point into bytes
};

Result<ZipDirectory> ReadZipDirectory(int archive);

// Where one entry's local record lies in the file, checked against its
// central record: header, data, data descriptor.
struct EntrySpan {
    std::uint64_t start = 0;
    std::uint64_t length = 0;    // header, data and data descriptor
    std::uint64_t dataStart = 0; // the entry's data
    std::size_t record = 0;      // index in the directory
};

// Asked between pieces of work; true stops it with a failure.
using StopRequested = std::function<bool()>;
inline constexpr std::string_view kStopped = "stopped on request";

// Reads and checks the local records of the chosen entries (indices into
// directory.records), reading little more than their headers. Returns their
// spans in file order; records that share bytes are a failure.
Result<std::vector<EntrySpan>> ReadLocalRecords(int archive, const ZipDirectory& directory,
                                                const std::vector<std::size_t>& chosen, const StopRequested& stop);

// "entry 3 (plugins/a.jar)": how failures name an entry.
std::string EntryLabel(const zip::CentralRecord& record, std::size_t index);

// Reads up to size bytes at offset (fewer only at the end of the file).
Status ReadFileAt(int fd, std::uint64_t offset, std::size_t size, char* into, std::size_t& got);

} // namespace vorlane
