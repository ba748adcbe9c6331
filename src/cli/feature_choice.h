#pragma once

#include "sys/strings.h"

#include <string>
#include <vector>

namespace vorlane::cli {

// The ids typed by the user, as the kit spells ids.
std::vector<WideString> TypedIds(const std::vector<std::string>& typed);

// The core's message for unknown ids (UnknownIdsMessage), with a hint to list.
std::string UnknownIdsMessage(const std::vector<WideString>& unknown);

} // namespace vorlane::cli
