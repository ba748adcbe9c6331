#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::test {

// One entry of an archive built byte by byte, for shapes that the zip tool
// refuses to make (duplicate names, "../" and absolute names, any name bytes)
// or makes only by chance (descriptors without signature, ZIP64 fields).
struct RawEntry {
    static RawEntry File(std::string entryName, std::string bytes = {})
    {
        RawEntry entry;
        entry.name = std::move(entryName);
        entry.data = std::move(bytes);
        return entry;
    }
    RawEntry& WithDescriptor(bool signature = true)
    {
        descriptor = true;
        descriptorSignature = signature;
        return *this;
    }
    RawEntry& WithZip64()
    {
        zip64 = true;
        return *this;
    }
    RawEntry& AsLink()
    {
        externalAttributes = 0120777u << 16;
        return *this;
    }
    RawEntry& WithComment(std::string text)
    {
        centralComment = std::move(text);
        return *this;
    }
    RawEntry& Deflated()
    {
        deflated = true;
        return *this;
    }
    RawEntry& WithAttributes(std::uint32_t attributes)
    {
        externalAttributes = attributes;
        return *this;
    }
    // Compressed here by method: 8 (zlib), 12 (libbz2), 14 (liblzma, behind
    // the zip's LZMA header; with an end marker when endMarker) or 93 (libzstd).
    RawEntry& CompressedBy(std::uint16_t how, bool endMarker = true)
    {
        method = how;
        lzmaEndMarker = endMarker;
        return *this;
    }
    // Any method, with its compressed bytes as given: data is what they
    // stand for (its CRC-32 and size go into the records).
    RawEntry& PackedAs(std::uint16_t how, std::string bytes)
    {
        method = how;
        packed = std::move(bytes);
        return *this;
    }
    RawEntry& WithFlags(std::uint16_t bits)
    {
        extraFlags = bits;
        return *this;
    }
    // A descriptor with 64-bit sizes where no header has a ZIP64 field.
    RawEntry& WithWideDescriptor()
    {
        descriptor = true;
        wideDescriptor = true;
        return *this;
    }
    RawEntry& WithLocalExtra(std::string bytes)
    {
        localExtra = std::move(bytes);
        return *this;
    }
    // The local header's CRC-32 field holds this instead of 0 (with a descriptor).
    RawEntry& WithLocalCrc(std::uint32_t value)
    {
        localCrc = value;
        return *this;
    }
    RawEntry& MadeOnMsDos()
    {
        madeOnMsDos = true;
        return *this;
    }

    std::string name;
    std::string data;                     // the entry's bytes: stored as they are (method 0), or deflated
    bool deflated = false;                // method 8, compressed with zlib
    bool descriptor = false;              // sizes and CRC in a data descriptor after the data
    bool descriptorSignature = true;      // the descriptor's optional signature
    bool zip64 = false;                   // ZIP64 extra fields in both headers, 64-bit descriptor sizes
    std::uint32_t externalAttributes = 0; // high 16 bits: the Unix mode (a link: 0120777)
    std::string centralComment;           // the entry's comment in the central directory
    std::uint16_t method = 0;             // beside deflated: CompressedBy or PackedAs
    bool lzmaEndMarker = true;            // method 14: the stream ends with an end marker
    std::string packed;                   // PackedAs: the compressed bytes, as given
    std::uint16_t extraFlags = 0;         // general purpose bits beside the descriptor's (1: encrypted)
    bool wideDescriptor = false;          // 64-bit descriptor sizes without ZIP64 fields
    std::string localExtra;               // appended to the local header's extra field
    std::uint32_t localCrc = 0;           // the local CRC-32 field where a descriptor follows
    bool madeOnMsDos = false;             // "version made by" names MS-DOS rather than Unix
};

// The whole archive: leading bytes (a self-extractor's program; offsets
// count from the file's start), entries in order, their central records,
// the end records (ZIP64 ones when there are more than 65,534 entries or
// forceZip64; the end record's own fields hold every value that fits).
std::string BuildZip(const std::vector<RawEntry>& entries, const std::string& comment = {}, bool forceZip64 = false,
                     const std::string& leading = {});

std::uint32_t Crc32(const std::string& bytes);

// Two stored entries, "a" = "alpha" and "bb" = "beta", laid out as: local
// records at 0 and 36, central records at 72 and 119, end record at 167.
std::string TwoEntries();

// Overwrites a little-endian field of a built archive, to damage it on purpose.
void Patch16(std::string& bytes, std::size_t at, std::uint16_t value);
void Patch32(std::string& bytes, std::size_t at, std::uint32_t value);

// Raw deflate (no zlib header), as zip entries hold it.
std::string RawDeflate(const std::string& bytes);

// The data of an entry compressed by method (8, 12, 14, 93) as its records hold it.
std::string CompressedData(const std::string& bytes, std::uint16_t method, bool lzmaEndMarker = true);

} // namespace vorlane::test
