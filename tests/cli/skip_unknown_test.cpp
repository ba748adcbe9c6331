// --skip-unknown: what the kit does not offer is left out with one note,
// and the exit status tells whether anything is left to remove.
#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Builds a kit of three installfeatures with separate requirements, so removing one cannot be held
// back by another. Hidden.H stands in the manifest with Show "false": it exists but is not
// offered, which lets a case tell "not offered" from "not there".
void MakeKit(const fs::path& kit)
{
    WriteKit(kit,
             ManifestXml({Feature("Opt.A", "Alpha").Requires("com.alpha.tool.feature"),
                          Feature("Opt.B", "Beta").Requires("net.beta.core.feature"),
                          Feature("Hidden.H", "Hidden").Show("false").Requires("org.hidden.part.feature")}),
             {{"plugins/com.alpha.tool_1.jar", "a"},
              {"plugins/net.beta.core_1.jar", "b"},
              {"plugins/org.hidden.part_1.jar", "h"}});
}

// Cases with a non-zero exit status leave removed and skipped empty, because the test then looks
// for an error object and does not compare the two lists.
struct SkipCase {
    const char* description;
    bool trimBFirst;               // an earlier run removed Opt.B
    // Must hold at least the command: the test takes front() as the command and copies the rest
    // from begin() + 1.
    std::vector<std::string> args; // command, then what follows the kit
    int exitStatus;
    std::vector<std::string> removed; // "installfeatures" of the object (exit 0)
    std::vector<std::string> skipped; // "skipped" of the object (exit 0)
    // Measured against the folder as it is after the optional earlier trim of Opt.B, not against
    // the freshly built kit.
    bool kitChanges;

    friend void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.description; }
};

class SkipUnknown : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipUnknown, LeavesOutWhatTheKitDoesNotOffer)
{
    const SkipCase& c = GetParam();
    TempDir temp;
    MakeKit(temp.path());
    // This run has to come before the snapshot below, or its own changes would count as changes of
    // the run under test.
    if (c.trimBFirst) {
        ASSERT_EQ(RunCli({"trim", temp.folder(), "Opt.B", "--yes", "-q"}).exitStatus, 0);
    }
    const auto before = FolderSnapshot(temp.path());
    // The kit folder goes between the command and the rest: {"trim", "Gone.X", "Opt.A",
    // "--skip-unknown"} becomes trim, folder, Gone.X, Opt.A, --skip-unknown, --json, --yes.
    std::vector<std::string> args{c.args.front(), temp.folder()};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    args.push_back("--json");
    // Without a terminal, trim refuses to run unless it is confirmed by option, and that refusal
    // would hide the status the case is about. plan asks nothing, so it gets no --yes.
    if (c.args.front() == "trim")
        args.push_back("--yes");

    const ProgramRun run = RunCli(args);
    // Stops here on a wrong status, since the status decides which form of JSON object the checks
    // below expect.
    ASSERT_EQ(run.exitStatus, c.exitStatus) << run.err;
    const nlohmann::json object = nlohmann::json::parse(run.out);
    if (c.exitStatus == 0) {
        std::vector<std::string> ids;
        for (const auto& feature : object.at("installfeatures"))
            ids.push_back(feature.at("id"));
        EXPECT_EQ(ids, c.removed);
        EXPECT_EQ(object.at("skipped").get<std::vector<std::string>>(), c.skipped);
        // One note names everything left out.
        std::size_t notes = 0;
        // Lines with another beginning are passed over, so progress lines that trim writes to the
        // same stream do not disturb the count.
        for (const std::string& line : LinesOf(run.err))
            if (line.starts_with("Left out, not offered by this kit:")) {
                ++notes;
                // The quotes are part of the search text, so a longer id that merely contains the
                // skipped one does not count as a match.
                for (const std::string& skipped : c.skipped)
                    EXPECT_NE(line.find("\"" + skipped + "\""), std::string::npos) << line;
            }
        EXPECT_EQ(notes, c.skipped.empty() ? 0u : 1u) << run.err;
    } else {
        EXPECT_TRUE(object.at("error").is_object()) << run.out;
    }
    // Checked for failing cases too: a run that ends with 4 or 2 must leave the folder equal to
    // the snapshot.
    EXPECT_EQ(FolderSnapshot(temp.path()) != before, c.kitChanges);
}

// Status 4 means that nothing remained to remove, 2 that the request was refused. With --keep the
// selection is turned round: Opt.B is kept and Gone.X is left out as unknown, so of the two
// offered installfeatures Opt.A is the one removed.
INSTANTIATE_TEST_SUITE_P(
    Selections, SkipUnknown,
    ::testing::Values(
        SkipCase{"plan leaves out an unknown id",
                 false,
                 {"plan", "Opt.A", "Gone.X", "--skip-unknown"},
                 0,
                 {"Opt.A"},
                 {"Gone.X"},
                 false},
        SkipCase{"plan leaves out a pattern that matches nothing",
                 false,
                 {"plan", "--match", "Opt.A*", "--match", "Gone.*", "--skip-unknown"},
                 0,
                 {"Opt.A"},
                 {"Gone.*"},
                 false},
        SkipCase{"a hidden installfeature is not offered",
                 false,
                 {"plan", "Opt.A", "Hidden.H", "--skip-unknown"},
                 0,
                 {"Opt.A"},
                 {"Hidden.H"},
                 false},
        SkipCase{
            "nothing unknown, nothing skipped", false, {"plan", "Opt.A", "--skip-unknown"}, 0, {"Opt.A"}, {}, false},
        SkipCase{"plan with only unknown ids has nothing to do",
                 false,
                 {"plan", "Gone.X", "Gone.Y", "--skip-unknown"},
                 4,
                 {},
                 {},
                 false},
        SkipCase{"trim removes what is left",
                 false,
                 {"trim", "Gone.X", "Opt.A", "--skip-unknown"},
                 0,
                 {"Opt.A"},
                 {"Gone.X"},
                 true},
        SkipCase{"trim with only unknown ids changes nothing",
                 false,
                 {"trim", "Gone.X", "--match", "Gone.*", "--skip-unknown"},
                 4,
                 {},
                 {},
                 false},
        SkipCase{"unknown and removed by an earlier run",
                 true,
                 {"trim", "Opt.B", "Gone.X", "--skip-unknown"},
                 4,
                 {},
                 {},
                 false},
        SkipCase{"an id to keep that the kit does not offer",
                 false,
                 {"trim", "--keep", "Opt.B", "Gone.X", "--skip-unknown"},
                 0,
                 {"Opt.A"},
                 {"Gone.X"},
                 true},
        SkipCase{"without the option an unknown id is refused", false, {"trim", "Opt.A", "Gone.X"}, 2, {}, {}, false}),
    DescribedCase());

} // namespace
} // namespace vorlane::test
