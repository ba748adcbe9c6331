#pragma once

#include "cli/command_line.h"
#include "cli/reporter.h"
#include "sys/strings.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vorlane::cli {

// The window's confirmation text: the heading for one or several
// installfeatures, then each name on its own line after five blanks.
std::string ConfirmationText(const std::vector<WideString>& names);

// True when the answer read is y or yes (any letter case); anything else,
// and the end of the input, declines.
bool IsYes(const std::string& answer);

// Shows the text with the question and reads one line of answer.
bool AskConfirmation(const std::string& text, std::istream& in, std::ostream& out);

// Asks on a terminal unless --yes was given: 0 when the command may go on,
// else the status of the refusal, which was told. Without a terminal nobody
// can answer, and a change nobody confirmed must not happen.
int ConfirmOrExplain(const CommandLine& line, const std::string& text, std::string_view command,
                     const Reporter& report);

} // namespace vorlane::cli
