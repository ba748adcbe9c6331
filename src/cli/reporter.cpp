#include "cli/reporter.h"

#include "cli/feature_output.h"
#include "sys/startup_signals.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

namespace vorlane::cli {

namespace {

constexpr int kJsonFormat = 1;

nlohmann::ordered_json KitValue(const std::string& kit)
{
    return kit.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(kit);
}

// True when the descriptor is a pipe or socket whose reading end is gone.
bool ReaderGone(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return false;
    pollfd polled{fd, POLLOUT, 0};
    return ::poll(&polled, 1, 0) == 1 && (polled.revents & (POLLERR | POLLHUP)) != 0;
}

} // namespace

Reporter::Reporter(bool json, bool quiet, std::string kit) : m_json(json), m_quiet(quiet), m_kit(std::move(kit)) {}

nlohmann::ordered_json Reporter::Object() const { return {{"format", kJsonFormat}, {"kit", KitValue(m_kit)}}; }

int Reporter::Fail(const FailureKind& kind, const std::string& message, const nlohmann::ordered_json& extra) const
{
    std::cerr << "vorlane-cli: " << message << std::endl;
    if (m_json) {
        nlohmann::ordered_json object = Object();
        object["error"] = {{"code", kind.code}, {"message", message}, {"kit", KitValue(m_kit)}};
        if (extra.is_object())
            object.update(extra);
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
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout)
        return kExitSuccess;
    const bool readerGone = errno == EPIPE || ReaderGone(STDOUT_FILENO);
    // A reader that has read enough (| head) is no fault when nothing was
    // changed: the program ends quietly, as SIGPIPE ends a filter.
    if (readerGone && !kitChanged)
        return EndBySignal(SIGPIPE);
    // Standard output is broken: the error goes to standard error only.
    if (kitChanged) {
        std::cerr << "vorlane-cli: " << kResultLostText << std::endl;
        return kExitResultLost;
    }
    std::cerr << "vorlane-cli: cannot write the result to standard output" << std::endl;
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
    constexpr int kSignalBase = 128;
    // Ignored when the program started: it stays so, and the status tells.
    if (IgnoredAtStartup(signal))
        return kSignalBase + signal;
    // The default action, so the parent sees the death by this signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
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
