#pragma once

#include <string_view>

namespace vorlane::cli {

// The help text: every command, its options and the exit statuses.
std::string_view UsageText();

} // namespace vorlane::cli
