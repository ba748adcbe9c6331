/*
 * Builds zip archives field by field in memory, so that a test controls each header value.
 * BuildZip takes each entry's bytes as given or from CompressedData, appends the local record to
 * the archive and collects the central record in a second string. That string goes in after the
 * last entry, followed by the end records. The Put functions append little-endian fields, and the
 * Patch functions overwrite them in a finished archive.
 */
#include "support/zip_writer.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vorlane::test {
namespace {

// Writes the low byte first and drops everything above 16 bits: 0x12345 becomes the bytes 45 23.
void Put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

void Put64(std::string& out, std::uint64_t value)
{
    Put32(out, static_cast<std::uint32_t>(value & 0xffffffff));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// Keeps the low 32 bits, so entries must stay below 4 GiB, ZIP64 ones included.
std::uint32_t Size32(std::size_t size) { return static_cast<std::uint32_t>(size); }

// The day is in bits 0 to 4 and the month in bits 5 to 8, both counted from 1. A fixed date makes
// equal entries give equal bytes.
constexpr std::uint32_t kDosDate = (1u << 5) | 1u; // 1 January 1980

} // namespace

// A local record is 30 bytes plus name and data, here 30+1+5 and 30+2+4, so 36 both times. A
// central record is 46 bytes plus the name, here 47 and 48. Changing a name or its data moves the
// offsets that the header promises.
std::string TwoEntries() { return BuildZip({RawEntry::File("a", "alpha"), RawEntry::File("bb", "beta")}); }

// Nothing is checked or grown: at + 1 must lie inside bytes. In TwoEntries, offset 8 is the first
// local header's method.
void Patch16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void Patch32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    Patch16(bytes, at, static_cast<std::uint16_t>(value & 0xffff));
    Patch16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t Crc32(const std::string& bytes)
{
    // Built on the first call and then reused. Each slot holds the effect of shifting one byte
    // value through the reflected polynomial, so the loop below handles a byte per lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (char byte : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xff] ^ (crc >> 8);
    // The final inversion undoes the starting value for empty input, whose CRC is 0.
    return crc ^ 0xffffffffu;
}

std::string RawDeflate(const std::string& bytes)
{
    z_stream stream{};
    // Negative window bits select a raw stream without zlib's header and checksum.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound leaves enough room for a single Z_FINISH call to complete, so any state but
    // Z_STREAM_END is a failure.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int state = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // The stream is released before the check, so the throw does not leak it.
    deflateEnd(&stream);
    if (state != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

namespace {

std::string Bzip2(const std::string& bytes)
{
    // Incompressible input grows, and libbz2 asks for 1% plus 600 bytes of slack: 1000 bytes get
    // 1610. The call then replaces room with the length it produced.
    auto room = static_cast<unsigned>(bytes.size() + bytes.size() / 100 + 600);
    std::string out(room, '\0');
    if (BZ2_bzBuffToBuffCompress(out.data(), &room, const_cast<char*>(bytes.data()),
                                 static_cast<unsigned>(bytes.size()), 9, 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2 compression failed");
    out.resize(room);
    return out;
}

// The zip's LZMA header (the writer's version 5.4, 5 bytes of properties)
// and the raw stream.
std::string Lzma(const std::string& bytes, bool endMarker)
{
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 6))
        throw std::runtime_error("no LZMA preset");
    // Without the marker a decoder must know the size to find the end; BuildZip tells readers
    // which case holds through flag bit 1.
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The braces keep the trailing zero byte, which a string literal would lose. The last two
    // bytes are the property length, low byte first.
    std::string header = {5, 4, 5, 0};
    std::string properties(5, '\0');
    if (lzma_properties_encode(filters, reinterpret_cast<std::uint8_t*>(properties.data())) != LZMA_OK)
        throw std::runtime_error("LZMA properties failed");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("lzma_raw_encoder failed");
    std::string out(bytes.size() + bytes.size() / 2 + 1024, '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    stream.avail_in = bytes.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = out.size();
    const lzma_ret state = lzma_code(&stream, LZMA_FINISH);
    // avail_out is the unused room, so the difference is the stream's length.
    out.resize(out.size() - stream.avail_out);
    lzma_end(&stream);
    if (state != LZMA_STREAM_END)
        throw std::runtime_error("LZMA compression failed");
    return header + properties + out;
}

std::string Zstandard(const std::string& bytes)
{
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t made = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
    if (ZSTD_isError(made))
        throw std::runtime_error("zstd compression failed");
    out.resize(made);
    return out;
}

} // namespace

// Method 0 has no case and throws; BuildZip handles stored data itself.
std::string CompressedData(const std::string& bytes, std::uint16_t method, bool lzmaEndMarker)
{
    switch (method) {
    case 8:
        return RawDeflate(bytes);
    case 12:
        return Bzip2(bytes);
    case 14:
        return Lzma(bytes, lzmaEndMarker);
    case 93:
        return Zstandard(bytes);
    default:
        throw std::runtime_error("no compressor for method " + std::to_string(method));
    }
}

std::string BuildZip(const std::vector<RawEntry>& entries, const std::string& comment, bool forceZip64,
                     const std::string& leading)
{
    std::string archive = leading;
    std::string directory;
    for (const RawEntry& entry : entries) {
        // Leading bytes are already in the archive, so they count in every offset.
        const std::uint64_t offset = archive.size();
        const std::uint32_t crc = Crc32(entry.data);
        const std::uint32_t method = entry.deflated ? 8 : entry.method;
        // Given bytes win over compression, but an empty packed string counts as not given.
        const std::string stored =
            !entry.packed.empty() ? entry.packed
            : method == 0         ? entry.data
                                  : CompressedData(entry.data, static_cast<std::uint16_t>(method), entry.lzmaEndMarker);
        const std::uint32_t size = Size32(entry.data.size());
        const std::uint32_t packed = Size32(stored.size());
        const std::uint32_t version = entry.zip64 ? 45 : 20;
        // Bit 1 of an LZMA entry tells that its stream has an end marker.
        const std::uint32_t flags = (entry.descriptor ? 8u : 0u) | entry.extraFlags |
                                    (method == 14 && entry.lzmaEndMarker && entry.packed.empty() ? 2u : 0u);

        std::string localExtra;
        // The ZIP64 field puts the uncompressed size first, the reverse of the header's own order.
        // Its length of 16 covers the two sizes, not the 4 bytes of id and length.
        if (entry.zip64) {
            Put16(localExtra, 1);
            Put16(localExtra, 16);
            Put64(localExtra, entry.descriptor ? 0 : size);
            Put64(localExtra, entry.descriptor ? 0 : packed);
        }
        localExtra += entry.localExtra;
        Put32(archive, 0x04034b50);
        Put16(archive, version);
        Put16(archive, flags);
        Put16(archive, method);
        Put16(archive, 0);
        Put16(archive, kDosDate);
        // With a descriptor the real CRC and sizes follow the data, and the sizes here are 0.
        Put32(archive, entry.descriptor ? entry.localCrc : crc);
        Put32(archive, entry.descriptor ? 0 : (entry.zip64 ? 0xffffffffu : packed));
        Put32(archive, entry.descriptor ? 0 : (entry.zip64 ? 0xffffffffu : size));
        Put16(archive, Size32(entry.name.size()));
        Put16(archive, Size32(localExtra.size()));
        archive += entry.name + localExtra + stored;
        if (entry.descriptor) {
            if (entry.descriptorSignature)
                Put32(archive, 0x08074b50);
            Put32(archive, crc);
            // With its signature the descriptor takes 16 bytes, or 24 with wide sizes.
            if (entry.zip64 || entry.wideDescriptor) {
                Put64(archive, packed);
                Put64(archive, size);
            } else {
                Put32(archive, packed);
                Put32(archive, size);
            }
        }

        // The central record holds the real sizes even when a descriptor is used. Three 64-bit
        // values make up the length of 24.
        std::string centralExtra;
        if (entry.zip64) {
            Put16(centralExtra, 1);
            Put16(centralExtra, 24);
            Put64(centralExtra, size);
            Put64(centralExtra, packed);
            Put64(centralExtra, offset);
        }
        Put32(directory, 0x02014b50);
        // The high byte names the system: a Unix entry at version 20 gives 768 + 20 = 788, an
        // MS-DOS one just 20.
        Put16(directory, (entry.madeOnMsDos ? 0u : 3u << 8) | version); // made on MS-DOS or Unix
        Put16(directory, version);
        Put16(directory, flags);
        Put16(directory, method);
        Put16(directory, 0);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, entry.zip64 ? 0xffffffffu : packed);
        Put32(directory, entry.zip64 ? 0xffffffffu : size);
        Put16(directory, Size32(entry.name.size()));
        Put16(directory, Size32(centralExtra.size()));
        Put16(directory, Size32(entry.centralComment.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, entry.externalAttributes);
        Put32(directory, entry.zip64 ? 0xffffffffu : static_cast<std::uint32_t>(offset));
        directory += entry.name + centralExtra + entry.centralComment;
    }

    // Must be taken before the directory is appended, as it marks where that begins.
    const std::uint64_t directoryOffset = archive.size();
    const std::uint64_t count = entries.size();
    archive += directory;
    // 0xffff in the 16-bit count is the sign to look in the ZIP64 record, so 65,535 entries
    // already need one.
    const bool zip64 = forceZip64 || count >= 0xffff;
    if (zip64) {
        const std::uint64_t endOffset = archive.size();
        Put32(archive, 0x06064b50);
        // The record's size leaves out its signature and this field: 56 - 12 = 44.
        Put64(archive, 44);
        Put16(archive, 45);
        Put16(archive, 45);
        Put32(archive, 0);
        Put32(archive, 0);
        Put64(archive, count);
        Put64(archive, count);
        Put64(archive, directory.size());
        Put64(archive, directoryOffset);
        // The locator lets a reader coming from the end find the ZIP64 record through endOffset.
        Put32(archive, 0x07064b50);
        Put32(archive, 0);
        Put64(archive, endOffset);
        Put32(archive, 1);
    }
    // Clipped rather than wrapped: 70,000 entries give 65,535, while a small forced ZIP64 archive
    // keeps its true count.
    const std::uint32_t shortCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xffff));
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, shortCount);
    Put16(archive, shortCount);
    Put32(archive, Size32(directory.size()));
    Put32(archive, static_cast<std::uint32_t>(std::min<std::uint64_t>(directoryOffset, 0xffffffffu)));
    // The length field has 16 bits, so a comment may hold at most 65,535 bytes.
    Put16(archive, Size32(comment.size()));
    archive += comment;
    return archive;
}

} // namespace vorlane::test
