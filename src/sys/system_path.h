#pragma once

#include "sys/strings.h"

#include <optional>
#include <string>

namespace vorlane {

// The path as the system calls take it, or none when the text cannot name a
// file: empty, or holding a zero that would cut it short.
std::optional<std::string> ToSystemPath(const NarrowString& path);

// The path without its trailing separators ("/" stays "/").
std::string WithoutTrailingSeparators(std::string path);

} // namespace vorlane
