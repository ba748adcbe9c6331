#pragma once

#include <string>
#include <string_view>

namespace vorlane::test {

// The piece digest of bytes, made the plain way in one thread: the SHA-256 of
// each 4 MiB piece, then the SHA-256 of those digests, as hex.
std::string ReferencePieceDigest(std::string_view bytes);

} // namespace vorlane::test
