#pragma once

#include "sys/strings.h"

#include <string>
#include <vector>

namespace vorlane {

// Writes a shell script: each line followed by LF, then "exit". False when
// the file cannot be written or a line holds a character that cannot be stored.
bool WriteBatchFile(const WideString& path, const std::vector<WideString>& lines);

struct CommandResult {
    bool started = false;   // false: the program could not be started at all
    int exitStatus = -1;    // exit code, or 128 + signal number
    std::string errorOutput;

    bool Succeeded() const { return started && exitStatus == 0; }
};

// Starts argv[0] (a path, or a name looked up on PATH) with the arguments,
// standard input from /dev/null, waits for it to end and collects what it
// wrote to standard error. No shell is involved.
CommandResult RunCommand(const std::vector<NarrowString>& argv);

} // namespace vorlane
