#pragma once

#include "cli/command_line.h"

#include <span>
#include <string_view>

namespace vorlane::cli {

// The operands a command takes after its name.
enum class Operands {
    Kit,       // KIT
    KitAndIds, // KIT ID..., or ids chosen with --ids-from or --match
    TwoKits,   // OLD NEW: two kits
};

// One command of vorlane-cli. A new command is one entry of the table in
// commands.cpp: its name, operands, the options it takes beyond the common
// ones, the function that runs it, and its help.
struct CommandEntry {
    std::string_view name;
    Operands operands;
    std::string_view options; // long names of its own options, blank-separated
    int (*run)(const CommandLine& line);
    std::string_view synopsis; // after "vorlane-cli "
    std::string_view summary;  // what it does, for --help
};

std::span<const CommandEntry> AllCommands();
const CommandEntry* CommandNamed(std::string_view name);

// True when the command takes the option (a common one, or one of its own).
bool TakesOption(const CommandEntry& command, std::string_view longName);

} // namespace vorlane::cli
