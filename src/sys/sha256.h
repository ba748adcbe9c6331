#pragma once

#include "sys/status.h"

#include <string>
#include <string_view>

namespace vorlane {

// SHA-256 digests as 64 lowercase hex digits, from the system's crypto
// library (which uses the processor's SHA instructions where there are some).

Result<std::string> Sha256Of(std::string_view bytes);

// Of an open file's bytes, read from its current offset to the end.
Result<std::string> Sha256OfDescriptor(int fd);

} // namespace vorlane
