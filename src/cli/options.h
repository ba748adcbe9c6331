#pragma once

#include "cli/command_line.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlane::cli {

// One option of vorlane-cli, for the parser and for the help.
struct OptionEntry {
    std::string_view name;  // the long name, without "--"
    char shortName;         // '\0' for none
    std::string_view value; // the value's name in the help; empty for a flag
    bool common;            // every command takes it
    std::string_view help;
    // Records the option; the error for a value that cannot be used.
    std::optional<std::string> (*apply)(CommandLine& line, const std::string& value);
};

std::span<const OptionEntry> AllOptions();

} // namespace vorlane::cli
