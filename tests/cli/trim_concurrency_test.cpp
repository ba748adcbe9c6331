// Two trims of one kit at once: the second is refused while the first holds
// the kit, and one that read the kit before the first finished is refused
// afterwards; the kit never ends with a manifest and an archive that disagree.

#include "cli/cli_process.h"
#include "cli/held_tool.h"
#include "cli/listed_ids.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include "operation/kit_lock.h"
#include "operation/trim_session.h"

#include "../sys/env_guard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// x.charts and x.reports both require org.sample.render.feature, so a trim of x.charts meets a
// feature that another entry still needs.
std::string KitManifest()
{
    return ManifestXml({
        Feature("x.core", "Core").Required("true").Requires("org.sample.core.feature"),
        Feature("x.charts", "Charts").Requires("org.sample.charts.feature").Requires("org.sample.render.feature"),
        Feature("x.help", "Help").Requires("org.sample.help.feature"),
        Feature("x.reports", "Reports").Requires("org.sample.reports.feature").Requires("org.sample.render.feature"),
    });
}

// Names that end in a slash, with empty content, are folders. The help plugin is an unpacked
// folder and the charts plugin a single jar, so a removal has to handle both forms.
ArchiveEntries KitSite()
{
    return {
        {"site.xml", "<site/>\n"},
        {"features/", ""},
        {"features/org.sample.core.feature_1.0.jar", std::string(400, 'c')},
        {"features/org.sample.charts.feature_1.0.jar", std::string(300, 'h')},
        {"features/org.sample.render.feature_1.0.jar", std::string(200, 'r')},
        {"features/org.sample.help.feature_1.0.jar", std::string(100, 'e')},
        {"features/org.sample.reports.feature_1.0.jar", std::string(150, 'p')},
        {"plugins/", ""},
        {"plugins/org.sample.charts_1.0.jar", std::string(90, 'h')},
        {"plugins/org.sample.help_1.0/", ""},
        {"plugins/org.sample.help_1.0/index.html", "<html/>\n"},
    };
}

// Asks the program's own plan command which archive entries a removal takes out. It throws when
// the run fails, because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<std::string> PlannedEntries(const fs::path& kit, const std::vector<std::string>& ids)
{
    std::vector<std::string> args{"plan", kit.string()};
    args.insert(args.end(), ids.begin(), ids.end());
    args.push_back("--json");
    const ProgramRun run = RunCli(args);
    if (run.exitStatus != 0)
        throw std::runtime_error(run.err);
    return nlohmann::json::parse(run.out).at("entries").get<std::vector<std::string>>();
}

// Leaves out folder entries and puts the rest in a set, so two archives compare by the files they
// hold and not by entry order.
std::set<std::string> Files(const fs::path& archive)
{
    std::set<std::string> files;
    for (const std::string& entry : UnzipListing(archive))
        if (entry.back() != '/')
            files.insert(entry);
    return files;
}

struct MeetingCase {
    const char* description;
    std::string heldTool; // where the first run is when the second comes
    std::string first;
    std::string second;

    friend void PrintTo(const MeetingCase& c, std::ostream* os) { *os << c.description; }
};

class TwoTrims : public ::testing::TestWithParam<MeetingCase> {};

TEST_P(TwoTrims, TheSecondIsRefusedAndNoRemovalIsLost)
{
    const MeetingCase& c = GetParam();
    TempDir kit;
    WriteKit(kit.path(), KitManifest(), KitSite());
    const fs::path archive = kit.path() / "updateSite.zip";
    const std::string original = ReadFile(archive);
    const std::set<std::string> filesBefore = Files(archive);
    // Planned for both ids together while the kit is still untouched. The end state of two
    // separate trims is later checked against this one plan.
    std::vector<std::string> gone = PlannedEntries(kit.path(), {c.first, c.second});

    HeldTool held(c.heldTool);
    // The first run is held inside one of the tools engine's programs, which
    // it finds first on PATH.
    std::optional<EnvGuard> path;
    path.emplace("PATH", (held.folder.path().string() + ":" + std::getenv("PATH")).c_str());
    StartedCli first({"trim", kit.folder(), c.first, "--yes", "--engine", "tools"}, held.folder.path());
    // The guard has to end as soon as the first run has started. Otherwise the commands below
    // would also find the held program first on PATH.
    path.reset();
    // Without this wait the second trim could start before the first has the kit, and the refusal
    // would depend on timing.
    ASSERT_TRUE(held.WaitUntilReached(first)) << first.Finish().err;

    // Meanwhile: readers read, a second trim is refused at once and changes nothing.
    const auto during = FolderSnapshot(kit.path());
    EXPECT_EQ(RunCli({"list", kit.folder()}).exitStatus, 0);
    EXPECT_EQ(RunCli({"plan", kit.folder(), c.second}).exitStatus, 0);
    const ProgramRun refused = RunCli({"trim", kit.folder(), c.second, "--yes"});
    EXPECT_EQ(refused.exitStatus, 3) << "busy: try again";
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "vorlane-cli: the trim was refused: " + std::string(kKitBusyMessage) + "; nothing was changed\n");
    EXPECT_EQ(FolderSnapshot(kit.path()), during);
    // A front end that reads the kit now and trims it later, as a window left open does.
    TrimSession stale;
    // The load has to come before the release below, so that the session knows the kit only as it
    // was before the first trim finished.
    ASSERT_TRUE(stale.LoadKit(kit.folder()).ok());
    ASSERT_TRUE(stale.SelectFeatures({NarrowToWide(c.second)}).ok());

    held.ReleaseIt();
    const ProgramRun done = first.Finish();
    ASSERT_EQ(done.exitStatus, 0) << done.err;
    // The folder and the file name are joined without a separator, so kit.folder() has to end in a
    // slash.
    EXPECT_NE(done.out.find("Previous archive kept as " + kit.folder() + "Copy of updateSite.zip\n"), std::string::npos)
        << done.out;
    // Kept because the second trim must back up exactly these bytes.
    const std::string afterFirst = ReadFile(archive);

    const auto afterFirstRun = FolderSnapshot(kit.path());
    // Making the job still succeeds on outdated data; the refusal is expected from Run. The first
    // run has ended by now, so the status has to be KitChanged and not the busy refusal seen
    // above.
    Result<TrimJob> staleJob = stale.MakeJob();
    ASSERT_TRUE(staleJob.ok()) << staleJob.message();
    class Silent : public StageObserver {
        void AdvanceStage(const std::string&) override {}
    } silent;
    const TrimJobResult staleResult = std::move(staleJob).value().Run(silent);
    EXPECT_EQ(staleResult.status, JobStatus::KitChanged);
    EXPECT_EQ(staleResult.outcome.message(), kKitChangedMessage);
    EXPECT_EQ(FolderSnapshot(kit.path()), afterFirstRun);

    // Chosen again, the second removal goes through on top of the first.
    const ProgramRun second = RunCli({"trim", kit.folder(), c.second, "--yes"});
    ASSERT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_NE(second.out.find("Previous archive kept as " + kit.folder() + "Copy of Copy of updateSite.zip\n"),
              std::string::npos)
        << second.out;

    // Manifest and archive agree: both removals are in both, every backup kept.
    std::vector<std::string> expectedIds = {"x.charts", "x.help", "x.reports"};
    std::erase(expectedIds, c.first);
    std::erase(expectedIds, c.second);
    EXPECT_EQ(ListedIds(kit.path()), expectedIds);
    // Folder names in the plan erase nothing, since the set holds files only.
    std::set<std::string> expectedFiles = filesBefore;
    for (const std::string& entry : gone)
        expectedFiles.erase(entry);
    EXPECT_EQ(Files(archive), expectedFiles);
    // The backups form a chain: the first holds the archive as it was at the start, the second the
    // archive that the first trim made.
    EXPECT_EQ(ReadFile(kit.path() / "Copy of updateSite.zip"), original);
    EXPECT_EQ(ReadFile(kit.path() / "Copy of Copy of updateSite.zip"), afterFirst);
}

// Each held tool is tried with both orders of the same two ids, so all four cases must end in the
// same list and the same files.
INSTANTIATE_TEST_SUITE_P(
    Moments, TwoTrims,
    ::testing::Values(MeetingCase{"while the first expands, before it changed anything", "unzip", "x.charts", "x.help"},
                      MeetingCase{"while the first expands, the other way round", "unzip", "x.help", "x.charts"},
                      MeetingCase{"while the first packs, its backup made and the new archive not in place", "zip",
                                  "x.charts", "x.help"},
                      MeetingCase{"while the first packs, the other way round", "zip", "x.help", "x.charts"}),
    DescribedCase());

TEST(KitLockedElsewhere, TrimExitsWithThreeAndChangesNothing)
{
    TempDir kit;
    WriteKit(kit.path(), KitManifest(), KitSite());
    const auto before = FolderSnapshot(kit.path());
    // Here the test process itself takes the lock, with no trim under way. The result stays in a
    // named local so that the lock is still held while the command runs.
    const Result<KitLock> held = KitLock::TryAcquire(kit.folder());
    ASSERT_TRUE(held.ok()) << held.message();
    const ProgramRun run = RunCli({"trim", kit.folder(), "x.help", "--yes"});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.err.find(kKitBusyMessage), std::string::npos) << run.err;
    EXPECT_EQ(FolderSnapshot(kit.path()), before);
}

} // namespace
} // namespace vorlane::test
