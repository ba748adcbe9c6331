/*
 * Puts four compression libraries behind one step interface: a decoder gets a span of input and a
 * span for output, and reports how much it took, how much it made and whether the stream has
 * ended. The library's state stays in the decoder between steps, so the caller must offer again
 * the input that was not taken. MakeEntryDecoder picks the class by method number. Deflate, bzip2
 * and Zstandard set up their library in the constructor and Started checks the result, while LZMA
 * has to wait until its header has arrived with the data.
 */
#include "zip/entry_decoder.h"
#include "zip/zip_texts.h"

#define ZLIB_CONST
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace vorlane {
namespace {

// At most what one call of a library takes or gives.
constexpr std::size_t kMaxPiece = std::numeric_limits<unsigned>::max();

// zlib and bzip2 count in unsigned, so a larger span is offered in part; the rest shows up as not
// taken and comes again with the caller's next step.
unsigned Piece(std::size_t size) { return static_cast<unsigned>(std::min(size, kMaxPiece)); }

Status Undecodable(std::string_view method, std::string_view reason)
{
    return Status::Failure(std::string(kIts) + std::string(method) + std::string(kCannotDecompress) +
                           std::string(reason));
}

class DeflateDecoder final : public EntryDecoder {
public:
    // Negative window bits ask zlib for raw deflate, since zip entries carry no zlib header or
    // checksum. m_stream is declared before m_ready and so is zeroed before inflateInit2 reads its
    // allocator fields.
    DeflateDecoder() : m_ready(::inflateInit2(&m_stream, -MAX_WBITS) == Z_OK) {}
    ~DeflateDecoder() override
    {
        if (m_ready)
            ::inflateEnd(&m_stream);
    }
    DeflateDecoder(const DeflateDecoder&) = delete;
    DeflateDecoder& operator=(const DeflateDecoder&) = delete;
    bool Ready() const { return m_ready; }

    Result<Step> Decode(std::span<const char> input, std::span<char> output, bool /*inputEnds*/) override
    {
        m_stream.next_in = reinterpret_cast<const Bytef*>(input.data());
        m_stream.avail_in = Piece(input.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(output.data());
        m_stream.avail_out = Piece(output.size());
        // The library counts avail_in and avail_out down, so the differences are the bytes moved:
        // with 1000 offered and 200 left, used is 800.
        const uInt inBefore = m_stream.avail_in;
        const uInt outBefore = m_stream.avail_out;
        // Deflate marks its own last block, so the decoder needs no word from the caller that the
        // input ends.
        const int state = ::inflate(&m_stream, Z_NO_FLUSH);
        // Z_BUF_ERROR: no progress was possible, which the caller sees.
        if (state != Z_OK && state != Z_STREAM_END && state != Z_BUF_ERROR)
            return Undecodable("deflate", m_stream.msg != nullptr ? std::string_view(m_stream.msg) : kDataError);
        return Step{inBefore - m_stream.avail_in, outBefore - m_stream.avail_out, state == Z_STREAM_END};
    }

private:
    z_stream m_stream{};
    bool m_ready;
};

class Bzip2Decoder final : public EntryDecoder {
public:
    // The two zeros mean no diagnostic output and the faster decoder that takes more memory. The
    // zeroed stream selects the library's default allocator.
    Bzip2Decoder() : m_ready(::BZ2_bzDecompressInit(&m_stream, 0, 0) == BZ_OK) {}
    ~Bzip2Decoder() override
    {
        if (m_ready)
            ::BZ2_bzDecompressEnd(&m_stream);
    }
    Bzip2Decoder(const Bzip2Decoder&) = delete;
    Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;
    bool Ready() const { return m_ready; }

    Result<Step> Decode(std::span<const char> input, std::span<char> output, bool /*inputEnds*/) override
    {
        // The library only reads through next_in; its type lacks the const.
        m_stream.next_in = const_cast<char*>(input.data());
        m_stream.avail_in = Piece(input.size());
        m_stream.next_out = output.data();
        m_stream.avail_out = Piece(output.size());
        const unsigned inBefore = m_stream.avail_in;
        const unsigned outBefore = m_stream.avail_out;
        // After the stream's end a further call gives a sequence error, which would be reported as
        // a data error, so the caller must stop once ended is set.
        const int state = ::BZ2_bzDecompress(&m_stream);
        if (state != BZ_OK && state != BZ_STREAM_END)
            return Undecodable("bzip2", state == BZ_DATA_ERROR_MAGIC ? kNotBzip2Data
                                        : state == BZ_MEM_ERROR      ? kOutOfMemory
                                                                     : kDataError);
        return Step{inBefore - m_stream.avail_in, outBefore - m_stream.avail_out, state == BZ_STREAM_END};
    }

private:
    bz_stream m_stream{};
    bool m_ready;
};

// The zip's LZMA data: two bytes of the writer's version, two of the
// properties' size, the properties, then the raw LZMA stream, which may or
// may not end with an end marker.
class LzmaDecoder final : public EntryDecoder {
public:
    explicit LzmaDecoder(std::uint64_t size) : m_size(size) {}
    // LZMA_STREAM_INIT makes this valid even when Start never ran or failed, so no ready flag is
    // needed as in the other decoders.
    ~LzmaDecoder() override { ::lzma_end(&m_stream); }
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;

    Result<Step> Decode(std::span<const char> input, std::span<char> output, bool inputEnds) override
    {
        // Counts the header bytes taken in this step, which the library does not see. If the first
        // input has 100 bytes and the header takes 9, the library is offered 91; if it takes them
        // all, the step reports 9 + 91 - 0 = 100.
        std::size_t used = 0;
        if (!m_started) {
            used = TakeHeader(input);
            if (m_header.size() < HeaderSize()) {
                if (inputEnds && used == input.size())
                    return Status::Failure(std::string(kLzmaHeaderCutShort));
                return Step{used, 0, false};
            }
            if (Status started = Start(); !started)
                return started;
            input = input.subspan(used);
        }
        m_stream.next_in = reinterpret_cast<const std::uint8_t*>(input.data());
        m_stream.avail_in = input.size();
        m_stream.next_out = reinterpret_cast<std::uint8_t*>(output.data());
        m_stream.avail_out = output.size();
        // After LZMA_FINISH liblzma accepts no change in the remaining input: later steps must
        // offer exactly the untaken rest with inputEnds still set. LZMA_BUF_ERROR means that no
        // progress was possible and is passed on as a step that moved nothing.
        const lzma_ret state = ::lzma_code(&m_stream, inputEnds ? LZMA_FINISH : LZMA_RUN);
        if (state != LZMA_OK && state != LZMA_STREAM_END && state != LZMA_BUF_ERROR)
            return Undecodable("LZMA", state == LZMA_MEM_ERROR       ? kOutOfMemory
                                       : state == LZMA_OPTIONS_ERROR ? kUnsupportedOptions
                                                                     : kDataError);
        return Step{used + input.size() - m_stream.avail_in, output.size() - m_stream.avail_out,
                    state == LZMA_STREAM_END};
    }

private:
    static constexpr std::size_t kFixedHeader = 4;
    static constexpr std::size_t kPropertiesSize = 5;

    // Grows while the header arrives: 4 until the size field is there, then 4 plus that field, low
    // byte first. Bytes 05 00 give 4 + 5 = 9. The casts to unsigned char keep a byte of 0x80 or
    // more from becoming negative.
    std::size_t HeaderSize() const
    {
        if (m_header.size() < kFixedHeader)
            return kFixedHeader;
        const std::size_t low = static_cast<unsigned char>(m_header[2]);
        const std::size_t high = static_cast<unsigned char>(m_header[3]);
        return kFixedHeader + (low | (high << 8));
    }

    // Takes the header's bytes from input: how many it took.
    std::size_t TakeHeader(std::span<const char> input)
    {
        std::size_t used = 0;
        while (used < input.size() && m_header.size() < HeaderSize()) {
            // HeaderSize is asked again after each append, as the first 4 bytes decide how many
            // follow. With inputs of 3 bytes, the first gives 3, the second 1 and then 2, the
            // third the last 3 of 9.
            const std::size_t take = std::min(HeaderSize() - m_header.size(), input.size() - used);
            m_header.append(input.data() + used, take);
            used += take;
        }
        return used;
    }

    // Needs the complete header. The dictionary is cut to the entry's size but not below
    // LZMA_DICT_SIZE_MIN, 4096 bytes: an entry of 1 MiB written with a 64 MiB dictionary gets 1
    // MiB, one of 100 bytes gets 4096. The inner max keeps the upper bound of the clamp from
    // falling below the lower one.
    Status Start()
    {
        const std::size_t properties = HeaderSize() - kFixedHeader;
        if (properties != kPropertiesSize)
            return Status::Failure(std::string(kLzmaPropertiesSize) + std::to_string(properties) +
                                   std::string(kBytesNotFive));
        // The second element ends the list; liblzma reads filters until it meets LZMA_VLI_UNKNOWN.
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (::lzma_properties_decode(&filters[0], nullptr,
                                     reinterpret_cast<const std::uint8_t*>(m_header.data() + kFixedHeader),
                                     properties) != LZMA_OK)
            return Status::Failure(std::string(kLzmaPropertiesDamaged));
        // The library allocated the options with malloc, as no allocator was given, so free
        // releases them on all the returns below. They are needed only until lzma_raw_decoder has
        // returned.
        const std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(
            static_cast<lzma_options_lzma*>(filters[0].options), &std::free);
        // A dictionary larger than the entry holds nothing more: the writer's
        // may be as large as 4 GiB, and a worker need not take that memory.
        options->dict_size = static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(m_size, LZMA_DICT_SIZE_MIN, std::max(options->dict_size, LZMA_DICT_SIZE_MIN)));
        // The size comes from the directory; an end marker may follow it.
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        // With the size known the decoder can report the stream's end by itself, even when the
        // data has no end marker.
        lzma_set_ext_size(*options, m_size);
        const lzma_ret state = ::lzma_raw_decoder(&m_stream, filters);
        if (state == LZMA_MEM_ERROR)
            return Status::Failure(std::string(kCannotStartDecompressing));
        if (state != LZMA_OK)
            return Status::Failure(std::string(kLzmaPropertiesDamaged));
        // Set last, so that later steps skip the header and go straight to the library.
        m_started = true;
        return Status::Ok();
    }

    const std::uint64_t m_size;
    std::string m_header;
    lzma_stream m_stream = LZMA_STREAM_INIT;
    bool m_started = false;
};

// One frame or several after one another, as the format allows.
class ZstandardDecoder final : public EntryDecoder {
public:
    ZstandardDecoder() : m_context(::ZSTD_createDCtx()) {}
    // ZSTD_freeDCtx accepts null, so a context that could not be created needs no check here.
    ~ZstandardDecoder() override { ::ZSTD_freeDCtx(m_context); }
    ZstandardDecoder(const ZstandardDecoder&) = delete;
    ZstandardDecoder& operator=(const ZstandardDecoder&) = delete;
    bool Ready() const { return m_context != nullptr; }

    Result<Step> Decode(std::span<const char> input, std::span<char> output, bool inputEnds) override
    {
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        ZSTD_outBuffer out{output.data(), output.size(), 0};
        // The result is an error code, 0 at a completed frame, or a hint for the next input size.
        // A 0 alone does not end the entry: with two frames in one input, the first leaves in.pos
        // below in.size, so ended stays false and the next step goes on with the second.
        const std::size_t hint = ::ZSTD_decompressStream(m_context, &out, &in);
        if (::ZSTD_isError(hint))
            return Undecodable("Zstandard", ::ZSTD_getErrorName(hint));
        // 0: a frame ended and all of it was handed out.
        return Step{in.pos, out.pos, hint == 0 && in.pos == in.size && inputEnds};
    }

private:
    ZSTD_DCtx* m_context;
};

// Ready is not part of EntryDecoder, so it is asked here, while the concrete type is still known.
template <typename Decoder, typename... Arguments>
Result<std::unique_ptr<EntryDecoder>> Started(Arguments... arguments)
{
    auto decoder = std::make_unique<Decoder>(arguments...);
    if (!decoder->Ready())
        return Status::Failure(std::string(kCannotStartDecompressing));
    return std::unique_ptr<EntryDecoder>(std::move(decoder));
}

} // namespace

// Must name the same methods as the switch in MakeEntryDecoder; a new decoder has to be added in
// both places.
bool DecodesMethod(std::uint16_t method)
{
    return method == kMethodDeflate || method == kMethodBzip2 || method == kMethodLzma || method == kMethodZstandard;
}

Result<std::unique_ptr<EntryDecoder>> MakeEntryDecoder(std::uint16_t method, std::uint64_t size)
{
    switch (method) {
    case kMethodDeflate:
        return Started<DeflateDecoder>();
    case kMethodBzip2:
        return Started<Bzip2Decoder>();
    case kMethodLzma: // starts on its header, in the data
        return std::unique_ptr<EntryDecoder>(std::make_unique<LzmaDecoder>(size));
    case kMethodZstandard:
        return Started<ZstandardDecoder>();
    default:
        return Status::Failure(std::string(kCannotStartDecompressing));
    }
}

} // namespace vorlane
