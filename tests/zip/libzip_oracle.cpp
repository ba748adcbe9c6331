/*
 * Cross-checks the project's ZIP reader in two ways, each returning an empty string when all
 * agrees and otherwise a description of the first difference. One compares the directory the
 * reader parsed with what libzip makes of the same archive, after adjusting a copy for things only
 * libzip objects to. The other walks the reader's layout and demands that its regions tile the
 * input without holes or overlaps. Both begin by parsing the bytes through ReadBytes.
 */
#include "libzip_oracle.h"

#include "sys/unique_fd.h"
#include "zip/zip_reader.h"

#include <sys/mman.h>
#include <unistd.h>
#include <zip.h>

#include <memory>
#include <optional>

namespace vorlane::test {
namespace {

struct ZipDiscard {
    // zip_discard frees the archive without trying to write changes back, unlike zip_close.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

Result<ZipDirectory> ReadBytes(const std::string& bytes)
{
    // The reader wants a descriptor, and a memory file gives one without touching the disk. It is
    // closed when this function returns.
    const UniqueFd fd(::memfd_create("archive", MFD_CLOEXEC));
    if (!fd.valid() || ::write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return Status::Failure("cannot hold the archive in memory");
    return ReadZipDirectory(fd.get());
}

std::string Label(std::size_t index) { return "entry " + std::to_string(index + 1) + ": "; }

// The raw (compressed) data of entry index as libzip reads it, or nothing
// where libzip gives none (encrypted entries).
std::optional<std::string> RawData(zip_t* archive, std::size_t index, std::uint64_t size)
{
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (file == nullptr)
        return std::nullopt;
    std::string data(size, '\0');
    // An entry without data is not read at all. For others a short read counts as no data, and the
    // file is closed before either outcome is returned.
    const zip_int64_t got = size == 0 ? 0 : zip_fread(file, data.data(), size);
    zip_fclose(file);
    if (got < 0 || static_cast<std::uint64_t>(got) != size)
        return std::nullopt;
    return data;
}

} // namespace

std::string DifferenceFromLibzip(const std::string& bytes)
{
    const Result<ZipDirectory> ours = ReadBytes(bytes);
    // A refusal with a reason ends the comparison as agreement, since the reader may be stricter
    // than libzip. Only the opposite case, accepting what libzip refuses, is reported below.
    if (!ours)
        return ours.message().empty() ? "the reader refused without a reason" : std::string();
    // libzip reads the archive proper, with what it alone refuses taken away.
    const auto base = static_cast<std::size_t>(ours->base);
    // Bytes before the base and after the archive are cut off, so a position in this copy is the
    // position in the input less base.
    std::string archive = bytes.substr(base, bytes.size() - base - static_cast<std::size_t>(ours->end.trailing));
    for (const EntrySpan& span : ours->spans) {
        const std::size_t local = static_cast<std::size_t>(span.start) - base;
        const zip::CentralRecord& record = ours->records[span.record];
        if ((record.flags & zip::kFlagDataDescriptor) != 0)
            archive.replace(local + 14, 12, 12, '\0');
        // Info-ZIP's zip gives a folder a later version in its local header than in its central record.
        const std::uint16_t central =
            zip::Load16(std::string_view(ours->bytes.data(), ours->bytes.size()), record.start + 6);
        // The version needed is at byte 4 of a local header but byte 6 of a central record. It is
        // only ever lowered to the central value.
        if (zip::Load16(archive, local + 4) > central) {
            archive[local + 4] = static_cast<char>(central & 0xff);
            archive[local + 5] = static_cast<char>(central >> 8);
        }
    }
    std::unique_ptr<zip_t, ZipDiscard> opened;
    std::string why;
    // Names that repeat are refused only by libzip's consistency checks.
    for (const int flags : {ZIP_CHECKCONS | ZIP_RDONLY, ZIP_RDONLY}) {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 leaves the buffer with the caller, so libzip reads straight from archive. That
        // string is declared before opened and hence outlives it.
        zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
        if (source != nullptr) {
            opened.reset(zip_open_from_source(source, flags, &error));
            if (!opened)
                zip_source_free(source);
        }
        // Must be read before zip_error_fini releases the error.
        const bool repeated = zip_error_code_zip(&error) == ZIP_ER_EXISTS;
        if (why.empty())
            why = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (opened || !repeated)
            break;
    }
    if (!opened)
        return "the reader accepts what libzip refuses: " + why;
    const auto count = static_cast<std::size_t>(zip_get_num_entries(opened.get(), 0));
    if (count != ours->records.size())
        return "libzip lists " + std::to_string(count) + " entries, the reader " + std::to_string(ours->records.size());
    std::vector<std::uint64_t> dataStart(count);
    for (const EntrySpan& span : ours->spans)
        dataStart[span.record] = span.dataStart;
    for (std::size_t index = 0; index < count; ++index) {
        zip_stat_t info;
        zip_stat_init(&info);
        // ZIP_FL_ENC_RAW returns the name's bytes unconverted; otherwise a change of character set
        // would look like a difference.
        if (zip_stat_index(opened.get(), index, ZIP_FL_ENC_RAW, &info) != 0)
            return Label(index) + "libzip cannot describe it";
        const zip::CentralRecord& record = ours->records[index];
        if (std::string(info.name) != record.name)
            return Label(index) + "libzip names it " + info.name;
        if (info.size != record.uncompressedSize || info.comp_size != record.compressedSize || info.crc != record.crc ||
            info.comp_method != record.method)
            return Label(index) + "libzip gives other sizes, CRC-32 or method";
        const std::optional<std::string> data = RawData(opened.get(), index, record.compressedSize);
        // Compared with the original bytes, not the adjusted copy, because dataStart counts from
        // the start of the input. Where libzip gives no data, the check is passed over.
        if (data && *data != bytes.substr(static_cast<std::size_t>(dataStart[index]), data->size()))
            return Label(index) + "libzip finds its data elsewhere";
    }
    return {};
}

std::string CheckLayoutCoversEveryByte(const std::string& bytes)
{
    const Result<ZipDirectory> ours = ReadBytes(bytes);
    if (!ours)
        return {};
    const auto holds = [&bytes](std::uint64_t at, const char* signature) {
        return bytes.compare(static_cast<std::size_t>(at), 4, signature, 4) == 0;
    };
    // The first byte no region has covered yet. Each region must start exactly here and be
    // non-empty, so an absent comment must yield no region rather than one of length 0.
    std::uint64_t next = 0;
    std::size_t entries = 0;
    for (const Region& region : LayoutOf(*ours)) {
        if (region.start != next || region.length == 0)
            return "a region begins at byte " + std::to_string(region.start) + " where " + std::to_string(next) +
                   " was next";
        const std::string_view content = std::string_view(bytes).substr(region.start, region.length);
        bool sound = true;
        switch (region.kind) {
        case RegionKind::Leading:
            // Only the start is tested: leading bytes may hold a local signature further in,
            // whereas a gap may not hold one anywhere.
            sound = !holds(region.start, "PK\x03\x04");
            break;
        case RegionKind::Gap:
            sound = content.find(std::string_view("PK\x03\x04", 4)) == std::string_view::npos;
            break;
        case RegionKind::Entry:
            // The record's offset must count from the start of the input, as the region's does,
            // even when a stub precedes the archive.
            sound = holds(region.start, "PK\x03\x04") && region.start == ours->records[region.record].localOffset;
            ++entries;
            break;
        case RegionKind::Directory:
            sound = holds(region.start, "PK\x01\x02");
            break;
        case RegionKind::Zip64End:
            sound = holds(region.start, "PK\x06\x06");
            break;
        case RegionKind::Zip64Locator:
            sound = holds(region.start, "PK\x06\x07") && region.length == 20;
            break;
        case RegionKind::EndRecord:
            sound = holds(region.start, "PK\x05\x06") && region.length == 22;
            break;
        // Any bytes may stand in these two, so only their position is checked.
        case RegionKind::Comment:
        case RegionKind::Trailing:
            break;
        }
        if (!sound)
            return "the region at byte " + std::to_string(region.start) + " does not hold what its kind says";
        next = region.start + region.length;
    }
    // Catches a layout that stops early, which the loop cannot notice.
    if (next != bytes.size())
        return "the regions end at byte " + std::to_string(next) + " of " + std::to_string(bytes.size());
    if (entries != ours->records.size())
        return "the regions hold " + std::to_string(entries) + " entries of " + std::to_string(ours->records.size());
    return {};
}

} // namespace vorlane::test
