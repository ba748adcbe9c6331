#include "cli/cli_process.h"
#include "cli/test_kit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vorlane::test {
namespace {

struct UsageCase {
    const char* description;
    std::vector<std::string> args;
    const char* errorPart; // what the one line names
};

// A usage error is one line that says what is wrong, then where to look;
// never the whole help, never anything on standard output.
class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, OneLineAndAPointerToTheHelp)
{
    const UsageCase& c = GetParam();
    const ProgramRun run = RunCli(c.args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = LinesOf(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_TRUE(lines[0].starts_with("vorlane-cli: ")) << lines[0];
    EXPECT_NE(lines[0].find(c.errorPart), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Try 'vorlane-cli --help'.");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageError,
    ::testing::Values(UsageCase{"no arguments", {}, "no command"},
                      UsageCase{"only options", {"--json", "-q"}, "no command"},
                      UsageCase{"unknown command", {"remove", "/x"}, "\"remove\""},
                      UsageCase{"unknown option", {"list", "/x", "--fast"}, "\"--fast\""},
                      UsageCase{"unknown option before the command", {"--fast", "list", "/x"}, "\"--fast\""},
                      UsageCase{"--yes belongs to trim and restore", {"plan", "/x", "a", "--yes"}, "\"--yes\""},
                      UsageCase{"a flag takes no value", {"list", "/x", "--json=yes"}, "\"--json\""},
                      UsageCase{"--engine belongs to trim", {"--engine=tools", "list", "/x"}, "\"--engine=tools\""},
                      UsageCase{"an engine that does not exist", {"trim", "/x", "a", "--engine", "fast"}, "\"fast\""},
                      UsageCase{"--engine without its value", {"trim", "/x", "a", "--engine"}, "--engine"},
                      UsageCase{"quiet and verbose at once", {"-q", "list", "/x", "-v"}, "--quiet"},
                      UsageCase{"list without kit", {"list"}, "kit"},
                      UsageCase{"list with an id", {"list", "/x", "extra"}, "\"extra\""},
                      UsageCase{"plan without ids", {"plan", "/x"}, "id"},
                      UsageCase{"trim without ids", {"trim", "/x", "--yes"}, "id"},
                      UsageCase{"restore with an id", {"restore", "/x", "a"}, "\"a\""},
                      UsageCase{"--dry-run belongs to restore only", {"trim", "/x", "a", "--dry-run"}, "\"--dry-run\""},
                      UsageCase{"restore without kit", {"restore", "--yes"}, "kit"}),
    DescribedCase());

// --help and --version answer on standard output wherever they stand.
TEST(HelpAndVersion, AnswerOnStandardOutput)
{
    const struct {
        std::vector<std::string> args;
        const char* expected; // the start of standard output
    } cases[] = {
        {{"--help"}, "Usage:\n"},
        {{"-h"}, "Usage:\n"},
        {{"help"}, "Usage:\n"},
        {{"list", "/x", "--help"}, "Usage:\n"},
        {{"--version"}, "vorlane-cli (Vorlane) "},
        {{"trim", "/x", "a", "--version"}, "vorlane-cli (Vorlane) "},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunCli(c.args);
        EXPECT_EQ(run.exitStatus, 0) << c.args.front();
        EXPECT_TRUE(run.out.starts_with(c.expected)) << run.out;
        EXPECT_EQ(run.err, "") << c.args.front();
    }
    const ProgramRun help = RunCli({"--help"});
    for (const char* line :
         {"vorlane-cli list KIT [--json]", "vorlane-cli plan KIT ID... [--json]",
          "vorlane-cli trim KIT ID... [--yes] [--json]", "vorlane-cli restore KIT", "--quiet", "--version"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
    const std::vector<std::string> version = LinesOf(RunCli({"--version"}).out);
    ASSERT_EQ(version.size(), 1u);
    EXPECT_FALSE(version[0].ends_with(") ")) << "no version number: " << version[0];
}

} // namespace
} // namespace vorlane::test
