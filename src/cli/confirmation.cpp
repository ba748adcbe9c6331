/*
 * Asks the user to agree before a change and turns the answer into an exit status. Consent must be
 * explicit: a blank line, the end of the input or a missing terminal all count as no, and only
 * --yes skips the question.
 */
#include "cli/confirmation.h"

#include "cli/feature_output.h"
#include "cli/terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace vorlane::cli {

std::string ConfirmationText(const std::vector<WideString>& names)
{
    // An empty list gets the singular heading too.
    std::string text = names.size() > 1 ? "Confirm you wish to remove these installfeatures:\n"
                                        : "Confirm you wish to remove this installfeature:\n";
    for (const WideString& name : names)
        text += "     " + OneLine(name) + "\n";
    return text;
}

bool IsYes(const std::string& answer)
{
    const auto first = answer.find_first_not_of(" \t");
    // The carriage return is dropped at the end only, for lines that end in CR LF.
    const auto last = answer.find_last_not_of(" \t\r");
    if (first == std::string::npos)
        return false;
    // For " Yes\r" first is 1 and last is 3, which gives the three letters "Yes".
    std::string word = answer.substr(first, last - first + 1);
    // The unsigned char matters: tolower is undefined for negative values.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word == "y" || word == "yes";
}

bool AskConfirmation(const std::string& text, std::istream& in, std::ostream& out)
{
    out << text << "Proceed? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) {
        // No answer was typed, so the cursor is still behind the question; this ends that line.
        out << '\n';
        return false;
    }
    return IsYes(answer);
}

int ConfirmOrExplain(const CommandLine& line, const std::string& text, std::string_view command, const Reporter& report)
{
    if (line.yes)
        return kExitSuccess;
    if (!IsTerminal(STDIN_FILENO))
        return report.Fail(kNeedsYes, std::string(command) +
                                          " asks for confirmation, but standard input is not a terminal; nothing "
                                          "was changed (add --yes to go on without asking)");
    // The question goes to standard error, which keeps it out of redirected standard output.
    if (!AskConfirmation(text, std::cin, std::cerr))
        return report.Fail(kDeclined, "cancelled; nothing was changed");
    return kExitSuccess;
}

} // namespace vorlane::cli
