// Results on standard output, progress and messages on standard error; the
// same request however its options are placed and spelt; quiet means quiet.

#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

const ArchiveEntries kSite{
    {"site.xml", "<site/>\n"},
    {"features/org.sample.charts.feature_1.0.jar", std::string(120, 'c')},
    {"plugins/org.sample.charts_1.0.jar", std::string(300, 'p')},
    {"plugins/org.sample.help_1.0.jar", "help\n"},
};

void WriteSampleKit(const fs::path& folder)
{
    WriteKit(folder,
             ManifestXml({Feature("x.charts", "Charts").Requires("org.sample.charts.feature"),
                          Feature("x.help", "Help").Requires("org.sample.help.feature")}),
             kSite);
}

struct PlacementCase {
    const char* description;
    std::vector<std::string> args; // KIT stands for the kit folder
    const char* engine;            // the engine the trim names in its result

    friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.description; }
};

class OptionPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(OptionPlacement, TrimsAndReportsAsJson)
{
    const PlacementCase& c = GetParam();
    TempDir kit;
    WriteSampleKit(kit.path());
    std::vector<std::string> args = c.args;
    for (std::string& arg : args)
        if (arg == "KIT")
            arg = kit.folder();

    const std::string original = ReadFile(kit.path() / "updateSite.zip");
    const ProgramRun run = RunCli(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Standard output is the result and nothing else: one JSON object.
    const nlohmann::json result = nlohmann::json::parse(run.out);
    EXPECT_EQ(result.at("removed"), nlohmann::json::array({"x.charts"}));
    EXPECT_EQ(result.at("prefixes"), nlohmann::json::array({"org.sample.charts"}));
    EXPECT_EQ(result.at("entriesRemoved"), 2);
    EXPECT_EQ(result.at("bytesRemoved"), 420);
    EXPECT_EQ(result.at("engine"), c.engine);
    // The backups it names are there, and are the files it replaced.
    const fs::path archiveBackup = result.at("archiveBackup").get<std::string>();
    const fs::path manifestBackup = result.at("manifestBackup").get<std::string>();
    EXPECT_EQ(archiveBackup, kit.path() / "Copy of updateSite.zip");
    EXPECT_EQ(manifestBackup, kit.path() / "deploy" / "Copy of install.xml");
    EXPECT_EQ(ReadFile(archiveBackup), original);
    EXPECT_TRUE(fs::is_regular_file(manifestBackup));
    // Progress went to standard error.
    EXPECT_NE(run.err.find("Processing to remove features COMPLETE."), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, OptionPlacement,
    ::testing::Values(
        PlacementCase{"options after the command", {"trim", "KIT", "x.charts", "--yes", "--json"}, "direct"},
        PlacementCase{"options before the command", {"--yes", "--json", "trim", "KIT", "x.charts"}, "direct"},
        PlacementCase{"options between the operands", {"trim", "KIT", "-y", "x.charts", "--json"}, "direct"},
        PlacementCase{
            "an engine with an equals sign", {"trim", "KIT", "x.charts", "--yes", "--json", "--engine=tools"}, "tools"},
        PlacementCase{"an engine as the next argument",
                      {"trim", "KIT", "x.charts", "--yes", "--json", "--engine", "tools"},
                      "tools"},
        PlacementCase{"an engine before the command",
                      {"--engine", "direct", "--json", "--yes", "trim", "KIT", "x.charts"},
                      "direct"},
        PlacementCase{
            "the tools engine named", {"--engine=tools", "trim", "-y", "--json", "KIT", "x.charts"}, "tools"}),
    DescribedCase());

// -q leaves standard output and standard error empty unless something is
// wrong; the exit status still tells the outcome.
TEST(Quiet, NothingButErrors)
{
    TempDir kit;
    WriteSampleKit(kit.path());
    const struct {
        std::vector<std::string> args;
        int exitStatus;
        bool errorShown;
    } cases[] = {
        {{"list", "-q", kit.folder()}, 0, false},
        {{"--quiet", "plan", kit.folder(), "x.help", "--json"}, 0, false},
        {{"plan", kit.folder(), "x.nothing", "-q"}, 2, true},
        {{"-q", "trim", kit.folder(), "x.charts", "--yes"}, 0, false},
        {{"-q", "trim", kit.folder(), "x.charts", "--yes"}, 2, true}, // gone by now
        {{"-q", "list", (kit.path() / "missing").string()}, 2, true},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunCli(c.args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.args.front() << " " << c.args.back();
        EXPECT_EQ(run.out, "") << c.args.back();
        EXPECT_EQ(run.err.empty(), !c.errorShown) << run.err;
    }
    EXPECT_TRUE(fs::exists(kit.path() / "Copy of updateSite.zip"));
}

// A trim whose output goes to a file leaves there only its result.
TEST(TrimOutput, StandardOutputHoldsOnlyTheResult)
{
    TempDir kit;
    WriteSampleKit(kit.path());
    const ProgramRun run = RunCli({"trim", kit.folder(), "x.help", "--yes"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(LinesOf(run.out),
              (std::vector<std::string>{"Previous archive kept as " + kit.folder() + "Copy of updateSite.zip",
                                        "Previous manifest kept as " + kit.folder() + "deploy/Copy of install.xml"}));
    EXPECT_EQ(LinesOf(run.err).size(), 6u) << run.err; // the direct engine's stages
}

} // namespace
} // namespace vorlane::test
