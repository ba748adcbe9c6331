#pragma once

#include "cli/exit_codes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vorlane::cli {

// How one command tells its outcome: errors on standard error, each one
// line that begins with "vorlane-cli: " (and with --json one object on
// standard output as well), notes on standard error unless quiet, and the
// result on standard output.
class Reporter {
public:
    // kit: the KIT argument until the kit folder is known (empty for none).
    Reporter(bool json, bool quiet, std::string kit);

    // The kit folder once it is known: absolute, with a trailing separator.
    void SetKit(std::string folder) { m_kit = std::move(folder); }

    // {"format": 1, "kit": ...}: how every JSON object of a command begins.
    nlohmann::ordered_json Object() const;

    // Tells the failure and gives its exit status. The keys of extra (an
    // object) follow "error" in the JSON object.
    int Fail(const FailureKind& kind, const std::string& message, const nlohmann::ordered_json& extra = {}) const;

    // A note for people, such as what was left out; none when quiet.
    void Note(const std::string& text) const;

    // Writes the result and gives 0. When it cannot be written: with the kit
    // changed (kitChanged), says so and gives 5 (kExitResultLost); without,
    // ends by SIGPIPE, saying nothing, when the reader went away (status
    // 141), else says so and gives 1.
    int Result(const std::string& text, bool kitChanged = false) const;
    int Result(const nlohmann::ordered_json& value, bool kitChanged = false) const;

    // After a run that a signal asked to stop, once the kit is whole and
    // what happened was told: ends the program by the same signal, so that
    // a shell loop around it stops too. Gives 128 + signal only when the
    // signal does not end the program (it was ignored at start-up).
    int EndBySignal(int signal) const;

    bool Json() const { return m_json; }

private:
    bool m_json;
    bool m_quiet;
    std::string m_kit;
};

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string SignalName(int signal);

} // namespace vorlane::cli
