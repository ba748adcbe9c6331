#pragma once

#include "sys/strings.h"

#include <optional>
#include <string>

namespace vorlane {

// The form of a path that the system calls take (UTF-8), or none when the
// text cannot name a file: empty, or holding a zero that would cut it short.
std::optional<std::string> ToSystemPath(const WideString& path);

// The path without its trailing separators ("/" stays "/").
std::string WithoutTrailingSeparators(std::string path);

} // namespace vorlane
