#pragma once

#include "sys/status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vorlane {

// Compression methods, as the zip format numbers them.
inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflate = 8;
inline constexpr std::uint16_t kMethodBzip2 = 12;
inline constexpr std::uint16_t kMethodLzma = 14;
inline constexpr std::uint16_t kMethodZstandard = 93;

// Turns an entry's compressed data back into its bytes, piece by piece, so
// that its CRC-32 and size can be checked whatever its size: deflate (zlib),
// bzip2 (libbz2), LZMA (liblzma, with the zip's own header in front of the
// raw stream) and Zstandard (libzstd).
class EntryDecoder {
public:
    struct Step {
        std::size_t used = 0; // input bytes taken
        std::size_t made = 0; // bytes written to the output
        bool ended = false;   // the compressed stream has ended
    };

    virtual ~EntryDecoder() = default;
    EntryDecoder() = default;
    EntryDecoder(const EntryDecoder&) = delete;
    EntryDecoder& operator=(const EntryDecoder&) = delete;

    // Decodes what it can of input into output. Input may be empty, after a
    // step that filled the output: the decoder then hands out what it holds.
    // inputEnds: nothing follows input. A failure says why the data cannot
    // be decoded: the entry is damaged.
    virtual Result<Step> Decode(std::span<const char> input, std::span<char> output, bool inputEnds) = 0;
};

// True for the methods MakeEntryDecoder takes (stored data needs none).
bool DecodesMethod(std::uint16_t method);

// A decoder for data of this method that the directory says becomes size
// bytes (LZMA needs it where its stream has no end marker). Fails only when
// the library cannot start.
Result<std::unique_ptr<EntryDecoder>> MakeEntryDecoder(std::uint16_t method, std::uint64_t size);

} // namespace vorlane
