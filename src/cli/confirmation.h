#pragma once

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

} // namespace vorlane::cli
