#include "cli/cli_process.h"
#include "cli/test_kit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vorlane::test {
namespace {

struct UsageCase {
    const char* description;
    std::vector<std::string> args;
    int exitStatus;
    bool usageOnStdout; // else on standard error
    const char* errorPart;

    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.description; }
};

class CommandLineUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandLineUsage, ExplainsAndExits)
{
    const UsageCase& c = GetParam();
    const ProgramRun run = RunCli(c.args);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.description;
    const std::string& usageStream = c.usageOnStdout ? run.out : run.err;
    const std::string& otherStream = c.usageOnStdout ? run.err : run.out;
    for (const char* line : {"vorlane-cli list KIT [--json]", "vorlane-cli plan KIT ID... [--json]",
                             "vorlane-cli trim KIT ID... [--yes]",
                             "vorlane-cli restore KIT [--yes] [--json] [--dry-run]"})
        EXPECT_NE(usageStream.find(line), std::string::npos) << c.description << ":\n" << usageStream;
    EXPECT_EQ(otherStream, "") << c.description;
    EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << c.description << ":\n" << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineUsage,
    ::testing::Values(UsageCase{"--help", {"--help"}, 0, true, ""},
                      UsageCase{"help after a command", {"list", "/x", "--help"}, 0, true, ""},
                      UsageCase{"no arguments", {}, 2, false, "no command"},
                      UsageCase{"unknown command", {"remove", "/x"}, 2, false, "\"remove\""},
                      UsageCase{"unknown option", {"list", "/x", "--fast"}, 2, false, "\"--fast\""},
                      UsageCase{"--yes belongs to trim and restore", {"plan", "/x", "a", "--yes"}, 2, false, "\"--yes\""},
                      UsageCase{"--json does not belong to trim", {"trim", "/x", "a", "--json"}, 2, false,
                                "\"--json\""},
                      UsageCase{"list without kit", {"list"}, 2, false, "kit"},
                      UsageCase{"list with an id", {"list", "/x", "extra"}, 2, false, "\"extra\""},
                      UsageCase{"plan without ids", {"plan", "/x"}, 2, false, "id"},
                      UsageCase{"trim without ids", {"trim", "/x", "--yes"}, 2, false, "id"},
                      UsageCase{"restore with an id", {"restore", "/x", "a"}, 2, false, "\"a\""},
                      UsageCase{"--dry-run belongs to restore only", {"trim", "/x", "a", "--dry-run"}, 2, false,
                                "\"--dry-run\""},
                      UsageCase{"restore without kit", {"restore", "--yes"}, 2, false, "kit"}), DescribedCase());

} // namespace
} // namespace vorlane::test
