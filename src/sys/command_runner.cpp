#include "sys/command_runner.h"

#include "sys/file_ops.h"
#include "sys/program_lookup.h"
#include "sys/startup_signals.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace vorlane {
namespace {

// Keep the end of what a tool writes: its final complaint is what matters.
constexpr std::size_t kMaxCaptured = std::size_t{64} * 1024;
constexpr std::string_view kCutMark = "...\n";

// A descriptor above the standard three, so that placing it as 1 and 2 in
// the child never meets itself.
UniqueFd AboveStandardStreams(UniqueFd fd)
{
    if (fd.get() > STDERR_FILENO)
        return fd;
    return UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

class SpawnSetup {
public:
    SpawnSetup()
    {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

void AppendCaptured(std::string& captured, bool& cut, const char* bytes, std::size_t size)
{
    captured.append(bytes, size);
    if (captured.size() > 2 * kMaxCaptured) {
        captured.erase(0, captured.size() - kMaxCaptured);
        cut = true;
    }
}

CommandResult NotStarted(std::string why)
{
    CommandResult result;
    result.errorOutput = std::move(why);
    return result;
}

} // namespace

CommandResult RunCommand(const std::vector<NarrowString>& argv)
{
    if (argv.empty() || argv.front().empty())
        return NotStarted(std::string(kNoProgramToStart));
    for (const NarrowString& argument : argv) {
        if (argument.find('\0') != NarrowString::npos)
            return NotStarted(argv.front() + std::string(kArgumentHoldsZero));
    }
    std::string program = argv.front();
    if (program.find('/') == std::string::npos) {
        std::optional<std::string> found = FindOnPath(program);
        if (!found)
            return NotStarted(program + std::string(kProgramNotOnPath));
        program = std::move(*found);
    }

    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return NotStarted(program + std::string(kCannotMakePipe) + ErrnoText(errno));
    UniqueFd readEnd = AboveStandardStreams(UniqueFd(ends[0]));
    UniqueFd writeEnd = AboveStandardStreams(UniqueFd(ends[1]));
    if (!readEnd.valid() || !writeEnd.valid())
        return NotStarted(program + std::string(kCannotMakePipe) + ErrnoText(errno));

    // Input from nowhere; both output streams into the capture, so that a
    // tool's messages never mix with our own output (zip reports its errors
    // on standard output). No other descriptor reaches the program.
    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), STDERR_FILENO);
    ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // The program starts with no signal blocked, and none ignored but those
    // that were ignored when we started (nohup's SIGHUP stays ignored).
    sigset_t signals;
    ::sigemptyset(&signals);
    ::posix_spawnattr_setsigmask(&setup.attributes, &signals);
    signals = SignalsToDefaultInChild();
    ::posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const NarrowString& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t child = -1;
    const int spawnError =
        ::posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, arguments.data(), environ);
    writeEnd.Reset(); // the child holds its own copy; ours would keep the pipe open
    if (spawnError != 0)
        return NotStarted(program + std::string(kCannotStartProgram) + ErrnoText(spawnError));

    CommandResult result;
    result.started = true;
    bool cut = false;
    std::vector<char> chunk(std::size_t{16} * 1024);
    while (true) {
        const ssize_t got = ::read(readEnd.get(), chunk.data(), chunk.size());
        if (got > 0) {
            AppendCaptured(result.errorOutput, cut, chunk.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    if (result.errorOutput.size() > kMaxCaptured) {
        result.errorOutput.erase(0, result.errorOutput.size() - kMaxCaptured);
        cut = true;
    }
    if (cut)
        result.errorOutput.insert(0, kCutMark);

    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        result.errorOutput += program + std::string(kCannotWaitForProgram) + ErrnoText(errno);
        return result;
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitStatus = 128 + WTERMSIG(status);
    return result;
}

} // namespace vorlane
