/*
 * Builds the example kit with its own shell script and takes it through list, plan, trim and
 * restore, so a change to the script or to the commands that spoils the example shows up here.
 * Each fixture test gets a newly made kit in a temporary folder, so a trim in one cannot affect
 * another. The ids and entry names expected below have to match what the script writes. The last
 * test runs the script alone, on a folder already in use.
 */
#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Found from this source file's own path: three steps up lead from the file to tests/cli, to tests
// and to the root that holds examples. The source tree must therefore be there when the test runs.
fs::path SampleKitScript()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "make-sample-kit.sh";
}

// The committed sample kit is what a newcomer tries first: it must build and
// show every behaviour worth seeing.
class SampleKitFromExamples : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the parent folder exists at this point; the script is given a path it has to
        // create.
        const ProgramRun made = RunProgram({SampleKitScript().string(), kit.string()});
        ASSERT_EQ(made.exitStatus, 0) << made.err;
    }

    // Must be declared before kit, whose initializer uses it: members are initialized in the order
    // of their declaration.
    TempDir parent;
    fs::path kit = parent.path() / "sample kit"; // a blank in the path, as people's folders have
};

TEST_F(SampleKitFromExamples, OffersFiveOptionalInstallfeaturesWithNamesAndSizes)
{
    const ProgramRun run = RunCli({"list", (kit / "updateSite.zip").string(), "--json"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Copied out as a value, since a reference into the parsed temporary would dangle after this
    // statement.
    const nlohmann::json listed = nlohmann::json::parse(run.out).at("installfeatures");
    std::vector<std::string> ids;
    for (const auto& feature : listed) {
        ids.push_back(feature.at("id"));
        // A leading percent sign marks a name that is still a key, not replaced by its text from
        // the properties file.
        EXPECT_NE(feature.at("name").get<std::string>().front(), '%') << "unresolved: " << feature;
        EXPECT_GT(feature.at("uncompressedSize").get<std::int64_t>(), 0) << feature;
    }
    // Compares order and number too, so a sixth installfeature in the script fails here until it
    // is added.
    EXPECT_EQ(ids, (std::vector<std::string>{"Quillon.Charts", "Quillon.Help", "Quillon.Reports", "Quillon.Samples",
                                             "Quillon.SpellChecker"}));
}

TEST_F(SampleKitFromExamples, HoldsTheShapesTheTrimHasToHandle)
{
    const std::vector<std::string> entries = UnzipListing(kit / "updateSite.zip");
    // Matches the whole entry name, folders included, not a part of it.
    const auto has = [&](const std::string& name) {
        return std::find(entries.begin(), entries.end(), name) != entries.end();
    };
    EXPECT_TRUE(has("site.xml"));
    EXPECT_TRUE(has("LICENSE")) << "a name without a dot";
    EXPECT_TRUE(has(".siteinfo")) << "a dot-file";
    EXPECT_TRUE(has("plugins/com.example.product.help_4.2.0/plugin.xml")) << "an unpacked plug-in";
    EXPECT_TRUE(has("features/com.example.product.charts.feature_4.2.0.jar"));
    EXPECT_TRUE(has("plugins/com.example.product.charts_4.2.0.jar"));
    EXPECT_TRUE(fs::is_regular_file(kit / "deploy" / "install.xml"));
    EXPECT_TRUE(fs::is_regular_file(kit / "deploy" / "install_en.properties"));
}

// Each id is planned alone, so the other four stay and the parts they share with it must stay as
// well. Planning changes nothing, which lets one kit serve all five.
TEST_F(SampleKitFromExamples, EveryOfferedInstallfeatureHasFilesToRemoveAndSharedOnesAreProtected)
{
    for (const char* id :
         {"Quillon.Charts", "Quillon.Help", "Quillon.Reports", "Quillon.Samples", "Quillon.SpellChecker"}) {
        const ProgramRun run = RunCli({"plan", kit.string(), id, "--json"});
        ASSERT_EQ(run.exitStatus, 0) << id << run.err;
        const nlohmann::json plan = nlohmann::json::parse(run.out);
        // Without this check an empty plan would pass the loop below without testing anything.
        EXPECT_FALSE(plan.at("entries").empty()) << id;
        for (const auto& entry : plan.at("entries")) {
            // The rendering and export parts are shared with installfeatures that stay.
            EXPECT_EQ(entry.get<std::string>().find("render"), std::string::npos) << id << ": " << entry;
            EXPECT_EQ(entry.get<std::string>().find("export"), std::string::npos) << id << ": " << entry;
        }
    }
}

TEST_F(SampleKitFromExamples, TrimsCleanly)
{
    const ProgramRun run = RunCli({"trim", kit.string(), "Quillon.SpellChecker", "Quillon.Samples", "--yes"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> entries = UnzipListing(kit / "updateSite.zip");
    for (const std::string& entry : entries) {
        // Searches the full path, so files inside an unpacked plug-in's folder are caught as well
        // as jars. No entry that stays may have either word in its name.
        EXPECT_EQ(entry.find("spell"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("samples"), std::string::npos) << entry;
    }
    EXPECT_TRUE(fs::is_regular_file(kit / "Copy of updateSite.zip"));
    EXPECT_TRUE(fs::is_regular_file(kit / "deploy" / "Copy of install.xml"));
}

TEST_F(SampleKitFromExamples, TrimOfHelpThenRestoreGivesTheKitBackByteForByte)
{
    const auto original = FolderSnapshot(kit);
    // Held as a string so that it can be joined to the option text. The second engine starts from
    // the kit the first round restored, which is why a failed trim or restore ends the test.
    for (const std::string engine : {"tools", "direct"}) {
        const ProgramRun trimmed = RunCli({"trim", kit.string(), "Quillon.Help", "--yes", "--engine=" + engine});
        ASSERT_EQ(trimmed.exitStatus, 0) << engine << ": " << trimmed.err;
        // A trim that did nothing would make the comparison after the restore meaningless.
        ASSERT_NE(FolderSnapshot(kit), original) << engine;

        const ProgramRun restored = RunCli({"restore", kit.string(), "--yes"});
        ASSERT_EQ(restored.exitStatus, 0) << engine << ": " << restored.err;
        EXPECT_EQ(FolderSnapshot(kit), original) << engine << ": the kit, byte for byte, and no backup left";
    }
}

// A plain test under its own suite name, because it needs no finished kit and GoogleTest does not
// allow TEST and TEST_F in one suite.
TEST(SampleKitScript, RefusesAFolderThatIsNotEmpty)
{
    TempDir dest;
    WriteFile(dest.path() / "keep.txt", "mine");
    const ProgramRun run = RunProgram({SampleKitScript().string(), dest.path().string()});
    EXPECT_NE(run.exitStatus, 0);
    // The file must keep its content, and nothing may have been added beside it before the script
    // gave up.
    EXPECT_EQ(FolderSnapshot(dest.path()), (std::map<std::string, std::string>{{"keep.txt", "mine"}}));
}

} // namespace
} // namespace vorlane::test
