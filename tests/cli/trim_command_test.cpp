/*
 * Runs the command-line program against small kits in temporary folders and checks its exit
 * status, both output streams and the bytes left on disk. SampleManifest and SampleSite describe
 * one kit, which the SampleKit fixture writes afresh before a test body starts. The selection
 * cases first plan and then trim the same kit, so the announced entries can be compared with those
 * that really disappear. Snapshots of the folder, taken before a run, show that refused, failed or
 * declined requests change nothing. kStageLines and BackupLines hold the expected progress and
 * result texts that several tests share.
 */
#include "cli/cli_process.h"
#include "cli/listed_ids.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The stages of the default engine, direct.
const std::vector<std::string> kStageLines{
    "Determining features to deleted.",
    "Backing up updateSite.zip",
    "Writing new updateSite.zip",
    "Copying install manifest to preserve original.",
    "Modifying install manifest to remove features.",
    "Processing to remove features COMPLETE.",
};

// What a successful trim prints as its result: only the backups.
std::vector<std::string> BackupLines(const fs::path& kit, const std::string& copies)
{
    std::vector<std::string> lines;
    // The copies argument is put straight before the file name: "Copy of " gives "Copy of
    // updateSite.zip" for a first trim, "Copy of Copy of " the name used by a second one.
    lines.push_back("Previous archive kept as " + (kit / (copies + "updateSite.zip")).string());
    // The manifest's backup stays beside the manifest in deploy, and its line comes second; the
    // tests compare the lines in this order.
    lines.push_back("Previous manifest kept as " + (kit / "deploy" / (copies + "install.xml")).string());
    return lines;
}

std::string SampleManifest()
{
    // The requirements overlap on purpose. x.charts and x.reports share org.sample.render.feature,
    // and x.hidden shares org.sample.shared.feature with x.tools, so removing one of a pair must
    // spare the shared part. x.core is required, x.hidden is not shown and Quillon.Admin.Install
    // has a fixed id, which leaves x.charts, x.reports, x.help and x.tools on offer.
    return ManifestXml({
        Feature("x.core", "Core").Required("true").Requires("org.sample.core.feature", "40"),
        Feature("x.charts", "Charts").Requires("org.sample.charts.feature", "12").Requires("org.sample.render.feature"),
        Feature("x.reports", "Reports").Requires("org.sample.reports.feature").Requires("org.sample.render.feature"),
        Feature("x.help", "Help").Requires("org.sample.help.feature", "300"),
        Feature("x.hidden", "Hidden").Show("false").Requires("org.sample.shared.feature"),
        Feature("x.tools", "Tools").Requires("org.sample.shared.feature").Requires("org.sample.tools.feature"),
        Feature("Quillon.Admin.Install", "Admin").Requires("org.sample.admin.feature"),
    });
}

// An update site with the shapes that matter: names without dots, dot-files,
// a dot-folder, an unpacked plug-in folder, letter-case differences.
ArchiveEntries SampleSite()
{
    // Changing a name or a length here shifts the expected entries of the plan cases and the byte
    // totals. The jar under .cache carries a name that would match org.sample.charts, yet no case
    // expects it to go; it proves that dot-folders are passed over.
    return {
        {"site.xml", "<site/>\n"},
        {"LICENSE", "licence text\n"},
        {".siteinfo", "build=1\n"},
        {"features/", ""},
        {"features/org.sample.core.feature_1.0.jar", std::string(4000, 'c')},
        {"features/org.sample.charts.feature_1.0.jar", std::string(1200, 'h')},
        {"features/org.sample.render.feature_1.0.jar", std::string(700, 'r')},
        {"features/org.sample.reports.feature_1.0.jar", std::string(800, 'p')},
        {"features/org.sample.help.feature_1.0.jar", std::string(300, 'e')},
        {"features/org.sample.tools.feature_1.0.jar", std::string(50, 't')},
        {"features/org.sample.shared.feature_1.0.jar", std::string(60, 's')},
        {"plugins/", ""},
        {"plugins/org.sample.charts_1.0.jar", std::string(900, 'h')},
        {"plugins/ORG.Sample.Charts.nl_1.0.jar", std::string(90, 'n')},
        {"plugins/org.sample.render_1.0.jar", std::string(500, 'r')},
        {"plugins/org.sample.reports_1.0.jar", std::string(600, 'p')},
        {"plugins/org.sample.tools_1.0.jar", std::string(40, 't')},
        {"plugins/org.sample.shared_1.0.jar", std::string(30, 's')},
        {"plugins/org.sample.help_1.0/", ""},
        {"plugins/org.sample.help_1.0/LICENSE", "help licence\n"},
        {"plugins/org.sample.help_1.0/.options", "debug=false\n"},
        {"plugins/org.sample.help_1.0/html/", ""},
        {"plugins/org.sample.help_1.0/html/index.html", "<html/>\n"},
        {"plugins/notes/", ""},
        {"plugins/notes/org.sample.charts", "a name without a dot after the prefix\n"},
        {".cache/", ""},
        {".cache/org.sample.charts_1.0.jar", "inside a dot-folder: kept\n"},
    };
}

std::vector<std::string> Lines(const std::string& text)
{
    // A final line break adds no empty line, so output that ends in one compares equal to the
    // plain list of its lines. Empty output gives an empty list.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::set<std::string> FilesOf(const std::vector<std::string>& entries)
{
    // Folder entries end in a slash and are left out, because a plan names files only and a folder
    // entry would show up as a difference. The set also supplies the sorted order that
    // std::set_difference and std::includes require. Entry names must not be empty, as back() is
    // read.
    std::set<std::string> files;
    for (const std::string& entry : entries)
        if (entry.back() != '/')
            files.insert(entry);
    return files;
}

// Protected members let the generated test classes, which derive from this one, use the kit and
// its two paths directly.
class SampleKit : public ::testing::Test {
protected:
    // The kit is written here for each test anew, so a test may trim or damage it without
    // affecting the next one.
    void SetUp() override { WriteKit(kit.path(), SampleManifest(), SampleSite()); }

    fs::path Archive() const { return kit.path() / "updateSite.zip"; }
    fs::path Manifest() const { return kit.path() / "deploy" / "install.xml"; }

    TempDir kit;
};

// One selection and what the plan must report for it. The three lists are compared in order, so a
// case has to give them in the order the program prints them.
struct PlanCase {
    const char* description;
    // In the order of the request, not of the manifest: one case names x.reports before x.charts
    // and expects the plan to keep that order.
    std::vector<std::string> ids;
    std::vector<std::string> prefixes;
    // Sorted by character code, so capitals come first: "plugins/ORG.Sample.Charts.nl_1.0.jar"
    // stands before "plugins/notes/org.sample.charts".
    std::vector<std::string> entries;

    // GoogleTest finds this function when it prints a parameter, so a failing case shows its
    // description instead of raw bytes.
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.description; }
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PlanAndTrim : public SampleKit, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanAndTrim, PlanListsExactlyTheEntriesThatTrimRemoves)
{
    const PlanCase& c = GetParam();
    // The originals are read before the first run, because the trim below replaces both files and
    // its backups are compared with these bytes.
    const std::string originalArchive = ReadFile(Archive());
    const std::string originalManifest = ReadFile(Manifest());
    const std::vector<std::string> listedBefore = ListedIds(kit.path());
    const auto snapshot = FolderSnapshot(kit.path());

    std::vector<std::string> args{"plan", kit.folder()};
    args.insert(args.end(), c.ids.begin(), c.ids.end());
    args.push_back("--json");
    const ProgramRun planRun = RunCli(args);
    ASSERT_EQ(planRun.exitStatus, 0) << planRun.err;
    const nlohmann::json plan = nlohmann::json::parse(planRun.out);
    std::vector<std::string> planIds;
    for (const auto& feature : plan.at("installfeatures"))
        planIds.push_back(feature.at("id"));
    EXPECT_EQ(planIds, c.ids);
    EXPECT_EQ(plan.at("prefixes").get<std::vector<std::string>>(), c.prefixes);
    const auto planned = plan.at("entries").get<std::vector<std::string>>();
    EXPECT_EQ(planned, c.entries);
    // The order matters beyond its looks: the list is compared further down with the result of a
    // set difference, which comes out sorted.
    EXPECT_TRUE(std::is_sorted(planned.begin(), planned.end()));
    const auto sizes = EntrySizes(Archive());
    std::uint64_t bytes = 0;
    // at() throws for a name the archive lacks, so a planned entry that does not exist fails the
    // test instead of adding zero to the sum.
    for (const std::string& entry : planned)
        bytes += sizes.at(entry);
    EXPECT_EQ(plan.at("bytes").get<std::uint64_t>(), bytes);
    // Stops the test if the plan altered anything, since the trim below must start from the
    // untouched kit for its backups and differences to mean something.
    ASSERT_EQ(FolderSnapshot(kit.path()), snapshot) << "plan changed the kit";

    args = {"trim", kit.folder()};
    args.insert(args.end(), c.ids.begin(), c.ids.end());
    args.push_back("--yes");
    const ProgramRun trimRun = RunCli(args);
    ASSERT_EQ(trimRun.exitStatus, 0) << trimRun.err;
    EXPECT_EQ(Lines(trimRun.out), BackupLines(kit.path(), "Copy of "));
    // Progress goes to standard error, one line per stage.
    EXPECT_EQ(Lines(trimRun.err), kStageLines);

    // Both backups are the originals, byte for byte.
    EXPECT_EQ(ReadFile(kit.path() / "Copy of updateSite.zip"), originalArchive);
    EXPECT_EQ(ReadFile(kit.path() / "deploy" / "Copy of install.xml"), originalManifest);

    // The new archive lacks exactly the planned files and nothing else.
    const std::set<std::string> before = FilesOf(UnzipListing(kit.path() / "Copy of updateSite.zip"));
    // By now updateSite.zip is the rewritten archive, while the copy read above still lists what
    // was there before the trim.
    const std::set<std::string> after = FilesOf(UnzipListing(Archive()));
    std::vector<std::string> removed;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
    EXPECT_EQ(removed, planned);
    // The difference above shows only what went missing. This second check catches a file that the
    // rewrite brought in.
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end())) << "files were added";

    // The chosen installfeatures left the manifest; the others are still listed.
    std::vector<std::string> expectedListed;
    // Walks the earlier listing instead of building a list by hand, so the remaining ids must also
    // keep their manifest order.
    for (const std::string& id : listedBefore)
        if (std::find(c.ids.begin(), c.ids.end(), id) == c.ids.end())
            expectedListed.push_back(id);
    EXPECT_EQ(ListedIds(kit.path()), expectedListed);
}

// x.charts requires the charts and render features. x.reports still needs render, so
// org.sample.charts is the one prefix left once ".feature" is dropped. It matches without regard
// to case, and the name may end there or go on with a dot or an underscore. Choosing x.reports as
// well frees render, because no installfeature outside the selection needs it. x.tools gives up
// its own files but not the shared ones, which x.hidden holds although it is not shown.
INSTANTIATE_TEST_SUITE_P(
    Selections, PlanAndTrim,
    ::testing::Values(PlanCase{"a shared requirement is protected; case, no-dot names and a folder prefix match",
                               {"x.charts"},
                               {"org.sample.charts"},
                               {"features/org.sample.charts.feature_1.0.jar", "plugins/ORG.Sample.Charts.nl_1.0.jar",
                                "plugins/notes/org.sample.charts", "plugins/org.sample.charts_1.0.jar"}},
                      PlanCase{"an unpacked plug-in folder goes with its dot-file and no-dot names",
                               {"x.help"},
                               {"org.sample.help"},
                               {"features/org.sample.help.feature_1.0.jar", "plugins/org.sample.help_1.0/.options",
                                "plugins/org.sample.help_1.0/LICENSE", "plugins/org.sample.help_1.0/html/index.html"}},
                      PlanCase{"a requirement shared only among the chosen ones goes too",
                               {"x.reports", "x.charts"},
                               {"org.sample.charts", "org.sample.render", "org.sample.reports"},
                               {"features/org.sample.charts.feature_1.0.jar",
                                "features/org.sample.render.feature_1.0.jar",
                                "features/org.sample.reports.feature_1.0.jar", "plugins/ORG.Sample.Charts.nl_1.0.jar",
                                "plugins/notes/org.sample.charts", "plugins/org.sample.charts_1.0.jar",
                                "plugins/org.sample.render_1.0.jar", "plugins/org.sample.reports_1.0.jar"}},
                      PlanCase{"a hidden installfeature protects what it shares",
                               {"x.tools"},
                               {"org.sample.tools"},
                               {"features/org.sample.tools.feature_1.0.jar", "plugins/org.sample.tools_1.0.jar"}}),
    DescribedCase());

TEST_F(SampleKit, PlanAsTextNamesEverything)
{
    const ProgramRun run = RunCli({"plan", kit.folder(), "x.help"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // One sample of each kind of information: name, id, prefix, a file deep inside an unpacked
    // folder, and the start of the total line.
    for (const char* part : {"Help", "x.help", "org.sample.help", "plugins/org.sample.help_1.0/html/index.html",
                             "Total: " /* size follows */})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in:\n" << run.out;
    // Takes the sizes from the archive itself. With the contents of SampleSite they are 300 for
    // the feature jar, 12 for .options, 13 for LICENSE and 8 for index.html, so the text must say
    // 333 bytes.
    const auto sizes = EntrySizes(Archive());
    const std::uint64_t bytes =
        sizes.at("features/org.sample.help.feature_1.0.jar") + sizes.at("plugins/org.sample.help_1.0/.options") +
        sizes.at("plugins/org.sample.help_1.0/LICENSE") + sizes.at("plugins/org.sample.help_1.0/html/index.html");
    EXPECT_NE(run.out.find("Total: " + std::to_string(bytes) + " bytes uncompressed"), std::string::npos) << run.out;
}

struct RefusedCase {
    const char* description;
    // The first element is the command and goes before the kit folder; the others follow the
    // folder. The list must not be empty.
    std::vector<std::string> args; // after the kit
    // Each part must occur somewhere in standard error; the rest of the wording is left open.
    std::vector<std::string> messageParts;

    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.description; }
};

class RefusedRequest : public SampleKit, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRequest, ExitsWithTwoAndChangesNothing)
{
    const RefusedCase& c = GetParam();
    const auto snapshot = FolderSnapshot(kit.path());
    // {"trim", "x.nothing", "--yes"} is run as trim, folder, x.nothing, --yes.
    std::vector<std::string> args{c.args.front(), kit.folder()};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());

    const ProgramRun run = RunCli(args);
    EXPECT_EQ(run.exitStatus, 2);
    // Scripts that asked for JSON must still get an object to parse on standard output, while a
    // plain request leaves that stream empty. The readable message goes to standard error in both
    // cases.
    if (std::find(args.begin(), args.end(), "--json") == args.end())
        EXPECT_EQ(run.out, "");
    else
        EXPECT_TRUE(nlohmann::json::parse(run.out).at("error").is_object()) << run.out;
    for (const std::string& part : c.messageParts)
        EXPECT_NE(run.err.find(part), std::string::npos) << part << " in:\n" << run.err;
    // Holds for mixed requests too: with x.charts and x.help valid and x.nothing unknown, nothing
    // may be removed at all.
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot);
}

// The trim cases about ids carry --yes so that the refusal comes from the id and not from the
// absent confirmation, which has a case of its own. The missing engine name is tested with
// --engine as the last argument, where no following word can be taken for its value.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedRequest,
    ::testing::Values(
        RefusedCase{"unknown id", {"trim", "x.nothing", "--yes"}, {"\"x.nothing\""}},
        RefusedCase{"a hidden installfeature is not offered", {"trim", "x.hidden", "--yes"}, {"\"x.hidden\""}},
        RefusedCase{"a required installfeature is not offered", {"trim", "x.core", "--yes"}, {"\"x.core\""}},
        RefusedCase{
            "a fixed id is not offered", {"trim", "Quillon.Admin.Install", "--yes"}, {"\"Quillon.Admin.Install\""}},
        RefusedCase{"ids compare with case", {"trim", "X.Charts", "--yes"}, {"\"X.Charts\""}},
        RefusedCase{"one unknown id among good ones stops everything",
                    {"trim", "x.charts", "x.nothing", "x.help", "--yes"},
                    {"\"x.nothing\""}},
        RefusedCase{"plan refuses an unknown id too", {"plan", "x.nothing", "--json"}, {"\"x.nothing\""}},
        RefusedCase{"trim without a terminal and without --yes", {"trim", "x.charts"}, {"--yes"}},
        RefusedCase{"an engine that does not exist",
                    {"trim", "x.charts", "--engine", "fast", "--yes"},
                    {"unknown engine \"fast\"", "direct|tools"}},
        RefusedCase{"an engine option without its name",
                    {"trim", "x.charts", "--yes", "--engine"},
                    {"\"--engine\" needs a value"}},
        RefusedCase{"the engine belongs to trim", {"plan", "x.charts", "--engine=tools"}, {"\"--engine=tools\""}}),
    DescribedCase());

TEST_F(SampleKit, TheEngineCanBeNamedEitherWay)
{
    for (const std::vector<std::string>& option :
         std::vector<std::vector<std::string>>{{"--engine", "tools"}, {"--engine=tools"}}) {
        // Both spellings need a kit of their own. A second trim of the same kit would no longer
        // find x.help, and its backups would bear other names.
        TempDir copy;
        WriteKit(copy.path(), SampleManifest(), SampleSite());
        std::vector<std::string> args{"trim", copy.folder(), "x.help", "--yes"};
        args.insert(args.end(), option.begin(), option.end());
        const ProgramRun run = RunCli(args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        // The tools engine must report the same backup names as the default one, so callers can
        // read the result without knowing which engine ran.
        EXPECT_EQ(Lines(run.out), BackupLines(copy.path(), "Copy of "));
    }
}

TEST_F(SampleKit, NamingAnInstallfeatureTwiceRemovesOneElement)
{
    TempDir dupKit;
    // Two elements share one id and one requirement, so the id alone cannot tell them apart; their
    // names show which of them remains.
    WriteKit(dupKit.path(),
             ManifestXml({Feature("x.dup", "First").Requires("org.sample.charts.feature"),
                          Feature("x.dup", "Second").Requires("org.sample.charts.feature")}),
             SampleSite());
    // The repeated id counts as one request. If it were applied twice, both elements would go and
    // the list below would be empty.
    const ProgramRun run = RunCli({"trim", dupKit.folder(), "x.dup", "x.dup", "--yes"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const ProgramRun listed = RunCli({"list", dupKit.folder(), "--json"});
    const nlohmann::json after = nlohmann::json::parse(listed.out).at("installfeatures");
    // Checked with ASSERT because the next line reads element 0. "Second" remains, so the first
    // element with the id is the one removed.
    ASSERT_EQ(after.size(), 1u) << listed.out;
    EXPECT_EQ(after[0].at("name"), "Second");
}

TEST_F(SampleKit, ASecondRunKeepsTheFirstBackupsAndNamesItsOwn)
{
    const std::string originalArchive = ReadFile(Archive());
    const std::string originalManifest = ReadFile(Manifest());
    ASSERT_EQ(RunCli({"trim", kit.folder(), "x.charts", "--yes"}).exitStatus, 0);
    // The files as the first trim left them are what the second trim has to back up, so they must
    // be read between the two runs.
    const std::string firstArchive = ReadFile(Archive());
    const std::string firstManifest = ReadFile(Manifest());

    const ProgramRun second = RunCli({"trim", kit.path().string(), "x.help", "--yes"});
    ASSERT_EQ(second.exitStatus, 0) << second.err;
    // "Copy of updateSite.zip" is already taken, so the second run puts another "Copy of " in
    // front instead of overwriting the oldest backup.
    EXPECT_EQ(Lines(second.out), BackupLines(kit.path(), "Copy of Copy of "));
    // The four comparisons cover both generations: the single copies still hold the state before
    // the first run, the double copies the state between the runs.
    EXPECT_EQ(ReadFile(kit.path() / "Copy of updateSite.zip"), originalArchive);
    EXPECT_EQ(ReadFile(kit.path() / "deploy" / "Copy of install.xml"), originalManifest);
    EXPECT_EQ(ReadFile(kit.path() / "Copy of Copy of updateSite.zip"), firstArchive);
    EXPECT_EQ(ReadFile(kit.path() / "deploy" / "Copy of Copy of install.xml"), firstManifest);
    EXPECT_EQ(ListedIds(kit.path()), (std::vector<std::string>{"x.reports", "x.tools"}));
}

TEST_F(SampleKit, FailingRunExitsWithOneAndLeavesTheKitByteIdentical)
{
    // The damage is done before the snapshot, so the broken archive itself is the state to be
    // preserved. The manifest stays valid, which lets the run pass the check of the id and fail
    // later, at the archive.
    WriteFile(Archive(), "this is not a zip archive, whatever its name says\n");
    const auto snapshot = FolderSnapshot(kit.path());

    const ProgramRun run = RunCli({"trim", kit.folder(), "x.charts", "--yes"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err, "");
    // The stages up to the failed expansion, never the closing text.
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> progress = Lines(run.err);
    // Guards begin() + 2 below. More lines may follow the two stages, since the error message goes
    // to the same stream.
    ASSERT_GE(progress.size(), 2u) << run.err;
    EXPECT_EQ(std::vector<std::string>(progress.begin(), progress.begin() + 2),
              (std::vector<std::string>{kStageLines[0], kStageLines[1]}))
        << run.err;
    // The closing stage text must not appear, as it would tell a reader of the progress that the
    // failed run had completed.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), kStageLines.back()), 0) << run.err;
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot);
}

TEST_F(SampleKit, PlanOnACorruptArchiveFailsWithoutChangingIt)
{
    WriteFile(Archive(), "PK but not really\n");
    const auto snapshot = FolderSnapshot(kit.path());
    const ProgramRun run = RunCli({"plan", kit.folder(), "x.charts", "--json"});
    EXPECT_EQ(run.exitStatus, 1);
    // Status 1 goes with the error code "failed" in the object, so a caller can tell a run that
    // broke down from a refused request, which ends with 2.
    EXPECT_EQ(nlohmann::json::parse(run.out).at("error").at("code"), "failed") << run.out;
    // The message is a single line, and plan writes no stage lines around it.
    EXPECT_EQ(LinesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot);
}

// --progress=json: one object a line on standard error, a line as each stage
// begins and, within the archive's rewrite, one at every further 1 % of the
// new archive's bytes and at its end. Standard output keeps the result.
TEST_F(SampleKit, ProgressAsJsonLinesFollowsTheStagesAndTheBytes)
{
    // The engines share the line format but differ in what they report, so the loop checks the
    // format for both and the branch at its end checks the content.
    for (const char* engine : {"direct", "tools"}) {
        SCOPED_TRACE(engine);
        TempDir copy;
        WriteKit(copy.path(), SampleManifest(), SampleSite());
        // Here -q stands next to --progress=json, and the stage lines are still expected: asking
        // for quiet does not silence progress requested as JSON.
        const ProgramRun run = RunCli({"trim", copy.folder(), "x.help", "-qy", "--progress=json", "--engine", engine});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(LinesOf(run.out), BackupLines(copy.path(), "Copy of "));
        std::vector<std::string> stages;
        std::uint64_t lastPercent = 0;
        std::uint64_t ended = 0;
        std::size_t byteLines = 0;
        for (const std::string& line : LinesOf(run.err)) {
            // Tests the line without throwing, so a stray line of plain text fails with its
            // content shown instead of ending in a parse exception.
            ASSERT_TRUE(nlohmann::json::accept(line)) << line;
            // The ordered type keeps the keys as written. The plain json type would sort them to
            // done, stage, total, and the comparison with stage, done, total would fail.
            const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
            std::vector<std::string> keys;
            for (const auto& [key, value] : object.items())
                keys.push_back(key);
            ASSERT_EQ(keys, (std::vector<std::string>{"stage", "done", "total"})) << line;
            const auto done = object.at("done").get<std::uint64_t>();
            const auto total = object.at("total").get<std::uint64_t>();
            // A total of zero marks the beginning of a stage. Leaving the loop early here also
            // keeps the division below from running with zero.
            if (total == 0) {
                EXPECT_EQ(done, 0u) << line;
                stages.push_back(object.at("stage"));
                // Percentages count within a stage, so a new stage starts again from nothing.
                lastPercent = 0;
                continue;
            }
            ++byteLines;
            EXPECT_EQ(object.at("stage"), "Writing new updateSite.zip") << line;
            ASSERT_LE(done, total) << line;
            // Whole percents, rounded down: of 250 bytes, 2 give 0 and 3 give 1. A line must
            // therefore reach a higher percent than the one before it, unless it reports the end.
            const std::uint64_t percent = done * 100 / total;
            EXPECT_TRUE(percent > lastPercent || done == total) << line << " after " << lastPercent << " %";
            lastPercent = percent;
            ended += done == total ? 1 : 0;
        }
        if (std::string_view(engine) == "direct") {
            EXPECT_EQ(stages, kStageLines);
            EXPECT_EQ(ended, 1u) << "one line at the rewrite's end";
            // Rising whole percents from 1 to 100 allow a hundred lines, and the limit leaves room
            // for one more at the end.
            EXPECT_LE(byteLines, 101u);
        } else {
            // For this engine just the last stage text is fixed; the stages before it may differ
            // from those of the direct engine.
            EXPECT_EQ(stages.back(), kStageLines.back());
            EXPECT_EQ(byteLines, 0u) << "the tools engine counts no bytes";
        }
    }
}

TEST_F(SampleKit, AnInterruptNeverLeavesTheKitHalfway)
{
    const std::string originalArchive = ReadFile(Archive());
    const std::string originalManifest = ReadFile(Manifest());
    // Taken before the signal is sent, because a stopped run has to restore exactly this state,
    // including the absence of backups or leftover files.
    const auto snapshot = FolderSnapshot(kit.path());

    // The signal comes as the expansion starts, in the middle of the run.
    const ProgramRun run = RunCliAndSignal({"trim", kit.folder(), "x.help", "--yes"}, SIGINT, kStageLines[1]);
    // Stopped and put back, the program ends by the signal (a shell sees 130).
    ASSERT_TRUE(run.exitStatus == 0 || run.exitStatus == 128 + SIGINT) << run.exitStatus << "\n" << run.err;
    // Timing decides which branch applies. If the signal stops the run, the folder must equal the
    // snapshot; if the run finishes first, the trim must be complete, with both backups and x.help
    // gone from the list. Any state in between fails.
    if (run.exitStatus != 0) {
        EXPECT_EQ(FolderSnapshot(kit.path()), snapshot);
    } else {
        EXPECT_EQ(ReadFile(kit.path() / "Copy of updateSite.zip"), originalArchive);
        EXPECT_EQ(ReadFile(kit.path() / "deploy" / "Copy of install.xml"), originalManifest);
        EXPECT_EQ(ListedIds(kit.path()), (std::vector<std::string>{"x.charts", "x.reports", "x.tools"}));
    }
}

TEST_F(SampleKit, OnATerminalTheAnswerDecides)
{
    // The prompt appears only on a terminal, so without a pseudo-terminal there is nothing to test
    // and the case is skipped rather than failed.
    if (!TerminalsAvailable())
        GTEST_SKIP() << "this system opens no pseudo-terminal";
    const auto snapshot = FolderSnapshot(kit.path());
    const ProgramRun declined = RunCliOnTerminal({"trim", kit.folder(), "x.charts"}, "n\n");
    // Declining ends with 1, unlike a trim without a terminal and without --yes, which is refused
    // with 2.
    EXPECT_EQ(declined.exitStatus, 1);
    EXPECT_NE(declined.out.find("Confirm you wish to remove this installfeature:\n     Charts\n"), std::string::npos)
        << declined.out;
    // The unchanged folder is also what the second half needs: x.charts must still be there to be
    // confirmed and removed.
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot);

    // Two ids bring up the plural wording of the question. The names follow the request, Help
    // before Charts, although the manifest has them the other way round.
    const ProgramRun confirmed = RunCliOnTerminal({"trim", kit.folder(), "x.help", "x.charts"}, "y\n");
    EXPECT_EQ(confirmed.exitStatus, 0) << confirmed.out;
    EXPECT_NE(confirmed.out.find("Confirm you wish to remove these installfeatures:\n     Help\n     Charts\n"),
              std::string::npos)
        << confirmed.out;
    // One redrawn line: the bar ends full with the last stage's text.
    EXPECT_NE(confirmed.out.find("\r[####################] 100% Processing to remove features COMPLETE."),
              std::string::npos)
        << confirmed.out;
    // Both confirmed ids are gone in one run, and the two that remain keep their manifest order.
    EXPECT_EQ(ListedIds(kit.path()), (std::vector<std::string>{"x.reports", "x.tools"}));
}

} // namespace
} // namespace vorlane::test
