#include "cli/reporter.h"

#include "cli/feature_output.h"

#include <csignal>
#include <iostream>

namespace vorlane::cli {

namespace {

constexpr int kJsonFormat = 1;

nlohmann::ordered_json KitValue(const std::string& kit)
{
    return kit.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(kit);
}

} // namespace

Reporter::Reporter(bool json, bool quiet, std::string kit) : m_json(json), m_quiet(quiet), m_kit(std::move(kit)) {}

nlohmann::ordered_json Reporter::Object() const { return {{"format", kJsonFormat}, {"kit", KitValue(m_kit)}}; }

int Reporter::Fail(const FailureKind& kind, const std::string& message) const
{
    std::cerr << "vorlane-cli: " << message << std::endl;
    if (m_json) {
        nlohmann::ordered_json object = Object();
        object["error"] = {{"code", kind.code}, {"message", message}, {"kit", KitValue(m_kit)}};
        std::cout << JsonText(object) << std::flush;
    }
    return kind.status;
}

void Reporter::Note(const std::string& text) const
{
    if (!m_quiet)
        std::cerr << text << std::endl;
}

int Reporter::Result(const std::string& text, bool kitChanged) const
{
    std::cout << text << std::flush;
    if (std::cout)
        return kExitSuccess;
    const std::string what = kitChanged ? "the kit was changed as asked, but its result cannot be written to "
                                          "standard output"
                                        : "cannot write the result to standard output";
    // Standard output is broken: the error goes to standard error only.
    std::cerr << "vorlane-cli: " << what << std::endl;
    return kOutputFailed.status;
}

int Reporter::Result(const nlohmann::ordered_json& value, bool kitChanged) const
{
    return Result(JsonText(value), kitChanged);
}

int Reporter::EndBySignal(int signal) const
{
    std::cout.flush();
    std::cerr.flush();
    // The default action, so the parent sees the death by this signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    constexpr int kSignalBase = 128;
    return kSignalBase + signal;
}

std::string SignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signal);
    }
}

} // namespace vorlane::cli
