#pragma once

#include "sys/strings.h"

#include <string>
#include <vector>

namespace vorlane {

struct CommandResult {
    bool started = false;    // false: the program could not be started at all
    int exitStatus = -1;     // exit code, or 128 + signal number
    std::string errorOutput; // the program's messages, or why it could not start

    bool Succeeded() const { return started && exitStatus == 0; }
};

// Starts argv[0] (a path, or a bare name looked up in the absolute entries of
// PATH, never in the current directory) with the arguments, standard input
// from /dev/null, waits for it to end and collects what it wrote to standard
// error and standard output (the last 64 KiB), so nothing of it reaches our
// own output. No shell is involved.
CommandResult RunCommand(const std::vector<NarrowString>& argv);

} // namespace vorlane
