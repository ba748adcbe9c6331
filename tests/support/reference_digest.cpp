/*
 * Computes a two-level SHA-256 over fixed-size pieces, hashing the raw piece digests rather than
 * their hex text.
 */
#include "support/reference_digest.h"

#include <openssl/sha.h>

#include <algorithm>

namespace vorlane::test {
namespace {

std::string Digest(std::string_view bytes)
{
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

} // namespace

std::string ReferencePieceDigest(std::string_view bytes)
{
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    std::string joined;
    // 10 MiB make pieces of 4, 4 and 2 MiB, so joined holds 96 bytes; empty input leaves it empty.
    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
        joined += Digest(bytes.substr(at, std::min(kPiece, bytes.size() - at)));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : Digest(joined)) {
        // Without the cast, a negative char would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xf];
    }
    return hex;
}

} // namespace vorlane::test
