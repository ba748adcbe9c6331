/*
 * Starts programs with posix_spawn, collects what they write and turns their end into one status
 * number. The runners make pipes or a pseudo-terminal, list the descriptor changes for the child,
 * spawn it, close their own copies of its ends, read until the end and only then wait. That order
 * matters: a pipe ends only when no process holds its write end, and waiting first could block for
 * good on a child whose pipe is full. StartedCli splits this path in two, so that a test can act
 * while the child runs.
 */
#include "cli/cli_process.h"

#include "sys/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace vorlane::test {

namespace {

// Ties init and destroy of the action list to a scope. Copying is barred because two copies would
// destroy the same list.
class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t actions;
};

struct Pipe {
    UniqueFd read, write;
};

Pipe MakePipe()
{
    int fds[2];
    // With O_CLOEXEC the child keeps only the copies that dup2 makes, which lack the flag. A stray
    // write end in another child would delay the end that the reader waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    Pipe pipe;
    pipe.read = UniqueFd(fds[0]);
    pipe.write = UniqueFd(fds[1]);
    return pipe;
}

// Starts argv; in a process group of its own when asked, as a shell starts
// a job, so that a signal can reach the whole group as a terminal sends it.
pid_t Spawn(const std::vector<std::string>& argv, SpawnActions& setup, bool ownGroup = false)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // Group 0 means a new group numbered by the child's own pid, which is why a signal can later
    // go to -pid.
    if (ownGroup) {
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    // Takes argv[0] as a path, with no search in PATH, and returns an error number. Passing
    // environ hands on the changes a test made to its environment.
    const int failed = ::posix_spawn(&pid, args[0], &setup.actions, &attributes, args.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    // Death by a signal becomes 128 plus its number, as in shells: SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the descriptors until each reports its end; EIO (a terminal whose
// other side has closed) counts as the end too.
void ReadUntilEnd(std::vector<std::pair<int, std::string*>> sources, const std::function<void()>& afterRead = {})
{
    while (!sources.empty()) {
        std::vector<pollfd> polls;
        for (const auto& source : sources)
            polls.push_back(pollfd{source.first, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        // Runs backwards, so that erasing source i does not shift those still to be visited.
        for (std::size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0)
                continue;
            char buffer[4096];
            // A closed other end wakes poll too, though only POLLIN was asked for; read then gives
            // any remaining data first and 0 after it.
            const ssize_t got = ::read(polls[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sources[i].second->append(buffer, static_cast<std::size_t>(got));
                if (afterRead)
                    afterRead();
            } else if (got == 0 || errno != EINTR)
                sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

std::vector<std::string> CliArgv(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{VORLANE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

namespace {

// Runs argv; when signal is not 0, sends it once standard output holds trigger.
ProgramRun RunProgramAndSignal(const std::vector<std::string>& argv, const std::filesystem::path& workingDir,
                               int signal, const std::string& trigger, bool wholeGroup = false)
{
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    SpawnActions setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), STDERR_FILENO);
    if (!workingDir.empty())
        ::posix_spawn_file_actions_addchdir_np(&setup.actions, workingDir.c_str());

    const pid_t pid = Spawn(argv, setup, wholeGroup);
    // While this process held a write end, the reading below would not end.
    out.write.Reset();
    err.write.Reset();
    ProgramRun run;
    bool signalled = signal == 0;
    // The whole text so far is searched after each read, so a trigger split over two reads is
    // still found. Either stream may hold it.
    ReadUntilEnd({{out.read.get(), &run.out}, {err.read.get(), &run.err}}, [&] {
        if (!signalled && (run.out.find(trigger) != std::string::npos || run.err.find(trigger) != std::string::npos)) {
            ::kill(wholeGroup ? -pid : pid, signal);
            signalled = true;
        }
    });
    run.exitStatus = WaitFor(pid);
    return run;
}

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& workingDir)
{
    return RunProgramAndSignal(argv, workingDir, 0, {});
}

ProgramRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& workingDir)
{
    return RunProgram(CliArgv(args), workingDir);
}

ProgramRun RunCliAndSignal(const std::vector<std::string>& args, int signal, const std::string& trigger)
{
    return RunProgramAndSignal(CliArgv(args), {}, signal, trigger);
}

ProgramRun RunGroupAndSignal(const std::vector<std::string>& argv, int signal, const std::string& trigger)
{
    return RunProgramAndSignal(argv, {}, signal, trigger, true);
}

ProgramRun RunCliIntoClosedPipe(const std::vector<std::string>& args)
{
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    out.read.Reset(); // the reader is gone before the program writes
    SpawnActions setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), STDERR_FILENO);
    // The child's writes to standard output fail from the start; death by SIGPIPE would show as
    // 128 + 13 = 141.
    const pid_t pid = Spawn(CliArgv(args), setup);
    out.write.Reset();
    err.write.Reset();
    ProgramRun run;
    ReadUntilEnd({{err.read.get(), &run.err}});
    run.exitStatus = WaitFor(pid);
    return run;
}

std::string CliPath() { return VORLANE_CLI; }

StartedCli::StartedCli(const std::vector<std::string>& args, const std::filesystem::path& workingDir)
{
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    SpawnActions setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), STDERR_FILENO);
    if (!workingDir.empty())
        ::posix_spawn_file_actions_addchdir_np(&setup.actions, workingDir.c_str());
    m_pid = Spawn(CliArgv(args), setup);
    // From here the object owns the read ends until Finish. The write ends close with the local
    // pipes when the constructor returns.
    m_out = out.read.release();
    m_err = err.read.release();
    // This descriptor becomes readable when the child ends. It is -1 if the call fails, which
    // Finish allows for.
    m_ended = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

StartedCli::~StartedCli()
{
    // A child not yet finished is killed and reaped, so that a test that stops early leaves no
    // process behind.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Finish();
    }
}

// Call it at most once, as it closes the pipes and reaps the child. Output is read only here, so a
// child that fills a pipe waits until then.
ProgramRun StartedCli::Finish()
{
    ProgramRun run;
    const UniqueFd out(m_out);
    const UniqueFd err(m_err);
    ReadUntilEnd({{out.get(), &run.out}, {err.get(), &run.err}});
    run.exitStatus = WaitFor(m_pid);
    // Tells the destructor that nothing is left to kill; once reaped, the pid may pass to another
    // process.
    m_pid = -1;
    if (m_ended >= 0)
        ::close(m_ended);
    m_ended = -1;
    return run;
}

bool TerminalsAvailable()
{
    const UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    return master.get() >= 0;
}

ProgramRun RunCliOnTerminal(const std::vector<std::string>& args, const std::string& input)
{
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0 || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string slaveName = ::ptsname(master.get());
    UniqueFd slave(::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0)
        throw std::runtime_error("cannot open " + slaveName);

    // Raw mode turns off echo and newline translation, so typed input does not show up in the
    // output and line feeds get no carriage return. It is set before the child starts.
    termios mode{};
    ::tcgetattr(slave.get(), &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave.get(), TCSANOW, &mode);

    SpawnActions setup;
    // Both output streams go to the one terminal, so errors arrive in run.out and run.err stays
    // empty.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::posix_spawn_file_actions_adddup2(&setup.actions, slave.get(), fd);
    const pid_t pid = Spawn(CliArgv(args), setup);
    // With this copy closed, the child's end leaves no slave open, and reading the master then
    // fails with EIO, which counts as the end.
    slave.Reset();

    if (!input.empty() && ::write(master.get(), input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("cannot type into the terminal");
    ProgramRun run;
    ReadUntilEnd({{master.get(), &run.out}});
    run.exitStatus = WaitFor(pid);
    return run;
}

} // namespace vorlane::test
