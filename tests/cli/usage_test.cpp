/*
 * Passes argument lists to RunCli and compares the exit status, standard output and standard error
 * that come back. One table holds argument lists that must be refused with status 2; the tests
 * after it ask for help or the version and expect status 0. The last test cuts each command's help
 * into its options section and its closing exit statuses, so it depends on the headings as they
 * are printed. The texts are matched literally: rewording a message or a help line means changing
 * the expectation here too.
 */
#include "cli/cli_process.h"
#include "cli/test_kit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <ostream>

namespace vorlane::test {
namespace {

// One refused argument list. args leaves out the program name, so {} is a call with nothing after
// it.
struct UsageCase {
    const char* description;
    std::vector<std::string> args;
    // Searched for as a substring of the first error line. Rows that carry quotes, such as
    // "\"remove\"", also require the message to quote the argument.
    const char* errorPart; // what the one line names
};

// A usage error is one line that says what is wrong, then where to look;
// never the whole help, never anything on standard output.
class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, OneLineAndAPointerToTheHelp)
{
    // Only an argument equal to "--json" selects the JSON branch below. "--json=yes" is itself
    // refused and does not count as asking for JSON, so standard output must stay empty for that
    // row.
    const UsageCase& c = GetParam();
    const ProgramRun run = RunCli(c.args);
    EXPECT_EQ(run.exitStatus, 2);
    // Standard output holds the failure only when JSON was asked for.
    if (std::find(c.args.begin(), c.args.end(), "--json") == c.args.end())
        EXPECT_EQ(run.out, "");
    else
        EXPECT_EQ(nlohmann::json::parse(run.out).at("error").at("code"), "usage") << run.out;
    const std::vector<std::string> lines = LinesOf(run.err);
    // Stops here on any other count, because the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_TRUE(lines[0].starts_with("vorlane-cli: ")) << lines[0];
    EXPECT_NE(lines[0].find(c.errorPart), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Try 'vorlane-cli --help'.");
}

// What the message names depends on the mistake: "--json=yes" is reported as "--json" alone,
// "--engine=tools" in front of list is reported whole, and the bundle "-qx" is reported by its
// unknown letter, "-x".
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
                      UsageCase{
                          "--dry-run belongs to trim and restore", {"plan", "/x", "a", "--dry-run"}, "\"--dry-run\""},
                      UsageCase{"restore without kit", {"restore", "--yes"}, "kit"},
                      UsageCase{"an unknown short option in a bundle", {"-qx", "list", "/x"}, "\"-x\""},
                      UsageCase{"a long option is spelt out", {"list", "/x", "--jso"}, "\"--jso\""},
                      UsageCase{"an unknown command after help", {"help", "remove"}, "\"remove\""},
                      UsageCase{"--keep alone chooses nothing", {"trim", "/x", "--keep", "-y"}, "id"},
                      UsageCase{"--ids-from without its file", {"plan", "/x", "--ids-from"}, "\"--ids-from\""},
                      UsageCase{"an empty pattern", {"plan", "/x", "--match="}, "--match"},
                      UsageCase{"--keep belongs to plan and trim", {"restore", "/x", "--keep"}, "\"--keep\""},
                      UsageCase{"a usage error with --json", {"list", "/x", "extra", "--json"}, "\"extra\""}),
    DescribedCase());

// --help and --version answer on standard output wherever they stand.
TEST(HelpAndVersion, AnswerOnStandardOutput)
{
    // Help wins over other mistakes on the same line: {"trim", "--help"} lacks a kit and
    // {"--help", "plan", "--fast"} has an unknown option, yet both print the command's help with
    // status 0.
    const struct {
        std::vector<std::string> args;
        const char* expected; // the start of standard output
    } cases[] = {
        {{"--help"}, "Usage:\n"},
        {{"-h"}, "Usage:\n"},
        {{"help"}, "Usage:\n"},
        {{"-qh"}, "Usage:\n"},
        {{"list", "/x", "--help"}, "Usage: vorlane-cli list KIT"},
        {{"trim", "--help"}, "Usage: vorlane-cli trim KIT"},
        {{"--help", "plan", "--fast"}, "Usage: vorlane-cli plan KIT"},
        {{"help", "restore"}, "Usage: vorlane-cli restore KIT"},
        {{"--version"}, "vorlane-cli (Vorlane) "},
        {{"trim", "/x", "a", "--version"}, "vorlane-cli (Vorlane) "},
    };
    // args.front() labels the failures, so a row needs at least one argument.
    for (const auto& c : cases) {
        const ProgramRun run = RunCli(c.args);
        EXPECT_EQ(run.exitStatus, 0) << c.args.front();
        EXPECT_TRUE(run.out.starts_with(c.expected)) << run.out;
        EXPECT_EQ(run.err, "") << c.args.front();
    }
    const ProgramRun help = RunCli({"--help"});
    for (const char* line :
         {"vorlane-cli list KIT [--json]", "vorlane-cli plan KIT [ID...]", "vorlane-cli trim KIT [ID...]",
          "vorlane-cli restore KIT", "--quiet", "--version", "--ids-from FILE", "--match GLOB", "--keep"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

// Each command's help shows its own options and no other, and every help
// ends with the exit statuses, the same for every command.
TEST(HelpAndVersion, EachCommandShowsItsOwnOptionsAndTheExitStatuses)
{
    const struct {
        const char* command;
        // May include the value's name, as in "--ids-from FILE", so that the help is held to
        // showing it.
        std::vector<const char*> shown;
        // Bare option names: the search is for a substring, so the option must not appear in any
        // form, with or without a value.
        std::vector<const char*> absent;
    } cases[] = {
        {"list",
         {"--json", "--quiet", "--language CODE"},
         {"--yes", "--engine", "--dry-run", "--ids-from", "--keep", "--progress"}},
        {"plan", {"--ids-from FILE", "--match GLOB", "--keep", "--json"}, {"--yes", "--engine", "--dry-run"}},
        {"trim",
         {"--ids-from FILE", "--keep", "-y, --yes", "--dry-run", "--engine direct|tools", "--no-verify",
          "--progress json", "--language CODE"},
         {}},
        {"restore", {"-y, --yes", "--dry-run", "--json"}, {"--engine", "--ids-from", "--match", "--keep"}},
        {"check", {"--json", "--quiet"}, {"--yes", "--engine", "--dry-run", "--keep", "--no-verify"}},
    };
    // The + 1 skips the line break that anchors the heading, so statuses runs from "Exit status,"
    // to the end of the general help.
    const std::string statuses = RunCli({"--help"}).out.substr(RunCli({"--help"}).out.find("\nExit status,") + 1);
    // The line break, two blanks and trailing blank pin down the whole number: "\n  1 " is not
    // satisfied by the line for 130 or 141.
    for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 ", "\n  130 ", "\n  141 "})
        EXPECT_NE(statuses.find(code), std::string::npos) << code;
    for (const auto& c : cases) {
        const ProgramRun run = RunCli({c.command, "--help"});
        ASSERT_EQ(run.exitStatus, 0) << c.command;
        // If the heading is missing, from is npos and substr throws, which fails the test.
        const std::size_t from = run.out.find("\nOptions:\n");
        // substr takes a length, hence the subtraction. Cutting out this section keeps an option
        // named in the usage line from deciding the checks below.
        const std::string options = run.out.substr(from, run.out.find("\nExit status") - from);
        for (const char* option : c.shown)
            EXPECT_NE(options.find(option), std::string::npos) << c.command << " " << option;
        for (const char* option : c.absent)
            EXPECT_EQ(options.find(option), std::string::npos) << c.command << " " << option;
        // Compares the closing table with that of the general help byte for byte.
        EXPECT_TRUE(run.out.ends_with(statuses)) << c.command;
    }
    // GNU's form: name, product and version, then the copyright and the licence.
    const std::vector<std::string> version = LinesOf(RunCli({"--version"}).out);
    ASSERT_EQ(version.size(), 3u);
    // With an empty version number the line would end right after the product's bracket and blank.
    EXPECT_FALSE(version[0].ends_with(") ")) << "no version number: " << version[0];
    EXPECT_TRUE(version[1].starts_with("Copyright ")) << version[1];
    EXPECT_TRUE(version[2].starts_with("Licence MIT")) << version[2];
}

} // namespace
} // namespace vorlane::test
