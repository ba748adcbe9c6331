/*
 * Runs small shell scripts and deliberately unstartable programs through RunCommand and checks
 * what comes back: whether the program started, its exit status and the captured text. That text
 * holds standard output and standard error together, so scripts report what they see of their
 * surroundings simply by printing it. Several tests change state of the whole process, such as
 * standard output, signal handling, PATH or the current directory, and put it back before the next
 * test runs.
 */
#include "sys/command_runner.h"

#include "env_guard.h"
#include "support/temp_dir.h"
#include "sys/startup_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

CommandResult Shell(const std::string& script) { return RunCommand({"/bin/sh", "-c", script}); }

TEST(RunCommandTest, ExitStatusAndSignals)
{
    // A program ended by a signal is reported the way a shell does it, as 128 plus the signal
    // number: SIGTERM is 15, so its case expects 143, and SIGKILL is 9, which gives 137.
    const struct {
        const char* script;
        int exitStatus;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
    };
    for (const auto& c : cases) {
        const CommandResult result = Shell(c.script);
        EXPECT_TRUE(result.started) << c.script;
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.script;
        EXPECT_EQ(result.Succeeded(), c.exitStatus == 0) << c.script;
    }
}

TEST(RunCommandTest, CapturesErrorAndStandardOutputInOrder)
{
    // The lines alternate between the two streams, so the expected text comes out only if both are
    // captured in the order of writing.
    const CommandResult result = Shell("echo one >&2; echo two; echo three >&2; exit 12");
    EXPECT_EQ(result.exitStatus, 12);
    EXPECT_EQ(result.errorOutput, "one\ntwo\nthree\n");
}

// Whatever a tool prints must not reach our own standard output, where the
// command line writes its JSON.
TEST(RunCommandTest, ToolOutputDoesNotReachOurOutput)
{
    test::TempDir dir;
    const fs::path ours = dir.path() / "our-stdout";
    // Text still buffered in stdout would otherwise be flushed into the file after the switch and
    // look like leaked tool output.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(ours.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Both descriptors are checked before standard output is switched, because a failed ASSERT
    // returns at once and would leave it redirected.
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    ::dup2(file, STDOUT_FILENO);
    // No assertion stands between the two dup2 calls: a failure message printed there would go
    // into the file under test.
    const CommandResult result = Shell("echo leaked; echo also >&2");
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(test::ReadFile(ours), "");
    EXPECT_EQ(result.errorOutput, "leaked\nalso\n");
}

TEST(RunCommandTest, ArgumentsReachTheProgramAsTheyAre)
{
    // The argument after the script becomes $0, so "$@" starts at "a b". printf repeats its format
    // for each argument, which puts one "|" after each and makes split, expanded or dropped
    // arguments visible.
    const CommandResult result =
        RunCommand({"/bin/sh", "-c", "printf '%s|' \"$@\"", "sh", "a b", "$HOME", "'q'", "*", "; rm -rf x", ""});
    EXPECT_EQ(result.errorOutput, "a b|$HOME|'q'|*|; rm -rf x||");
}

TEST(RunCommandTest, StandardInputIsEmpty)
{
    // With /dev/null as input, cat meets the end of file at once; an inherited terminal or pipe
    // could keep it waiting.
    const CommandResult result = Shell("readlink /proc/self/fd/0; cat; echo end");
    EXPECT_EQ(result.errorOutput, "/dev/null\nend\n");
}

// A descriptor opened without close-on-exec must still not reach the program.
TEST(RunCommandTest, NoOtherDescriptorIsInherited)
{
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    // Descriptors 0 to 2 are probed as well, to show that the probe can recognise an open one. If
    // the leaky descriptor is 5, the last line must read "5:closed".
    const std::string probe = "for n in 0 1 2 " + std::to_string(leaky) +
                              "; do [ -e /proc/$$/fd/$n ] && echo $n:open || echo $n:closed; done";
    const CommandResult result = Shell(probe);
    ::close(leaky);
    EXPECT_EQ(result.errorOutput, "0:open\n1:open\n2:open\n" + std::to_string(leaky) + ":closed\n");
}

// A signal the program ignores of its own accord gets its default action in
// the tool; one that was ignored when the program started (nohup) stays
// ignored there too.
TEST(RunCommandTest, OnlySignalsIgnoredAtStartUpStayIgnored)
{
    const struct {
        int signal;
        bool ignoredAtStartUp;
        int exitStatus;
    } cases[] = {
        {SIGINT, false, 128 + SIGINT},
        {SIGHUP, false, 128 + SIGHUP},
        {SIGPIPE, false, 128 + SIGPIPE},
        {SIGINT, true, 0},
        {SIGHUP, true, 0},
        {SIGPIPE, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.signal << (c.ignoredAtStartUp ? ", ignored at start" : ""));
        // Ignoring the signal first is only a way to get the previous handler; the next step
        // switches to the default action where the case asks for it.
        const auto previous = std::signal(c.signal, SIG_IGN);
        if (!c.ignoredAtStartUp)
            std::signal(c.signal, SIG_DFL);
        // The recording has to come between the two settings: it must see the state the case calls
        // "at start", not the later SIG_IGN.
        RecordStartupSignals();
        std::signal(c.signal, SIG_IGN); // what the program itself does later
        // The shell signals itself. With the default action it dies and SIGINT, number 2, gives
        // 130; if the signal is ignored, the script goes on to "exit 0".
        const CommandResult result = Shell("kill -" + std::to_string(c.signal) + " $$; exit 0");
        std::signal(c.signal, previous);
        // Recorded again after the handler is restored, so that later tests do not work from this
        // case's start-up state.
        RecordStartupSignals();
        EXPECT_EQ(result.exitStatus, c.exitStatus);
    }
}

TEST(RunCommandTest, LargeOutputNeitherBlocksNorGrowsWithoutBound)
{
    // Three million bytes are far more than a pipe holds, so the runner has to keep reading while
    // the tool runs or the tool would block. It may keep 65536 bytes and at most 16 more, and
    // these must include the end of the output, where tools tend to put the reason for a failure.
    const CommandResult result = Shell("head -c 3000000 /dev/zero | tr '\\0' a >&2; echo END >&2; exit 4");
    EXPECT_EQ(result.exitStatus, 4);
    EXPECT_LE(result.errorOutput.size(), 64u * 1024u + 16u);
    EXPECT_GE(result.errorOutput.size(), 64u * 1024u);
    EXPECT_TRUE(result.errorOutput.ends_with("aaaaEND\n")) << result.errorOutput.substr(0, 20);
}

TEST(RunCommandTest, ProgramsThatCannotStart)
{
    test::TempDir dir;
    test::WriteFile(dir.path() / "not-executable", "#!/bin/sh\nexit 0\n");
    fs::permissions(dir.path() / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
    // This file may be executed but has no "#!" line, so the kernel refuses it. Falling back to a
    // shell, as execvp does, would start it and break the expectation.
    test::WriteFile(dir.path() / "no-interpreter", "exit 0\n");
    fs::permissions(dir.path() / "no-interpreter", fs::perms::owner_all);
    // The last case has a null byte inside an argument. A C string would end there and pass plain
    // "-c", so the command has to be refused rather than shortened.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"/nonexistent/program"},
        {"vorlane-no-such-program"},
        {(dir.path() / "not-executable").string()},
        {(dir.path() / "no-interpreter").string()},
        {dir.path().string()},
        {"/bin/sh", std::string("-c\0x", 4)},
    };
    for (const auto& argv : cases) {
        const CommandResult result = RunCommand(argv);
        const std::string label = argv.empty() ? "(none)" : argv.front();
        EXPECT_FALSE(result.started) << label;
        EXPECT_FALSE(result.Succeeded()) << label;
        EXPECT_FALSE(result.errorOutput.empty()) << label;
    }
}

// A kit folder may hold a program named like a tool; a bare name must never
// find it there, whatever PATH says about the current directory.
class BareNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path probe = m_dir.path() / "vorlane-probe";
        // $0 is the path the probe was run by, so the marker file appears beside the probe and
        // shows that it really ran.
        test::WriteFile(probe, "#!/bin/sh\ntouch \"$0.ran\"\n");
        fs::permissions(probe, fs::perms::owner_all);
        fs::current_path(m_dir.path());
    }
    // Leaves the temporary folder before m_dir is destroyed, so that the process does not stay in
    // a removed directory.
    void TearDown() override { fs::current_path(m_saved); }

    bool ProbeRan() const { return fs::exists(m_dir.path() / "vorlane-probe.ran"); }
    const fs::path& folder() const { return m_dir.path(); }

private:
    test::TempDir m_dir;
    // Initialised when the fixture is constructed, which is before SetUp changes the directory.
    fs::path m_saved = fs::current_path();
};

TEST_F(BareNameTest, NotTakenFromTheCurrentDirectory)
{
    // By POSIX rules an empty PATH entry means the current directory, and one arises from a
    // leading, trailing or doubled colon, as in ":/bin". The null pointer stands for an unset
    // PATH.
    const char* const paths[] = {".", "", ":/bin", "/bin:", "/bin::/usr/bin", "./", "relative/..", nullptr};
    for (const char* path : paths) {
        test::EnvGuard guard("PATH", path);
        const CommandResult result = RunCommand({"vorlane-probe"});
        EXPECT_FALSE(result.started) << (path ? path : "(unset)");
        EXPECT_FALSE(ProbeRan()) << (path ? path : "(unset)");
    }
}

TEST_F(BareNameTest, FoundInAnAbsolutePathEntry)
{
    // The first entry does not exist, so the search has to go on past a failed entry to reach the
    // probe's folder.
    const std::string path = "/nonexistent:" + folder().string() + ":/bin";
    test::EnvGuard guard("PATH", path.c_str());
    const CommandResult result = RunCommand({"vorlane-probe"});
    EXPECT_TRUE(result.Succeeded()) << result.errorOutput;
    EXPECT_TRUE(ProbeRan());
}

TEST_F(BareNameTest, ToolsOnTheDefaultPath)
{
    const CommandResult result = RunCommand({"sh", "-c", "exit 5"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 5);
}

} // namespace
} // namespace vorlane
