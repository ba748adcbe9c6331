/*
 * Runs trims of a small generated kit from end to end and checks what each run leaves in the
 * archive, the manifest, the backups and the temporary root. A test prepares or spoils the kit
 * through the fixture, loads it and selects features, takes names, bytes or a tree snapshot, and
 * then runs the job with an observer that records the stage texts. Those earlier values have to be
 * taken first, because a completed run replaces both files in place. Failing runs are held to a
 * stricter rule than successful ones: the whole kit tree must equal its snapshot. Small guard
 * classes change process-wide state for one scope and put it back.
 */
#include "kit_fixture.h"
#include "trim_fixture.h"

#include "../sys/env_guard.h"
#include "engine/tool_lookup.h"
#include "engine/tools_engine.h"
#include "manifest/xml_document.h"
#include "operation/run_record.h"
#include "operation/trim_job.h"
#include "operation/trim_plan.h"
#include "operation/trim_session.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "sys/temp_area.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Compared as a whole with the recorded texts, so a stage that is skipped, repeated or reported
// out of order fails the test. A run that finds nothing to delete is held to the same list.
const std::vector<std::string> kStageTexts = {
    std::string(kDeterminingStatus), std::string(kExpandingStatus), std::string(kRenamingStatus),
    std::string(kDeletingStatus),    std::string(kCreatingStatus),  std::string(kCopyingStatus),
    std::string(kModifyingStatus),   std::string(kCleaningStatus),  std::string(kCompleteStatus),
};

// The order counts: it follows the selection, Opt.Editor before Opt.Tools.
const std::vector<std::string> kExpectedPrefixes = {"org.sample.editor", "com.tools.plugin"};

// Random bytes hardly compress, so an archive grows by about the size of such a file. The
// size-limit cases and the byte progress test depend on that.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    // A fixed seed gives the same bytes on each run, which keeps a failure repeatable.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Caps the size of files that this process and the tools it starts may
// write, as a full temporary folder would; the signal is ignored here so that
// our own writes fail instead of ending the test.
class FileSizeLimit {
public:
    // Limits the whole process, so keep the scope of an instance down to the run under test; files
    // the test itself writes meanwhile are capped too.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit drops. In the other order, a write between the
        // two calls could end the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Lowers just the soft limit. The hard limit keeps its old value, so the destructor can
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: the old limit returns first, so the old signal
    // handling is never active under the lowered limit.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit and the signal a second time, perhaps in the middle of
    // another guard's scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

class TrimRunTest : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so a test may spoil its kit without
    // touching the others.
    KitFixture k;
};

TEST_F(TrimRunTest, RemovesExactlyTheChosenFeaturesFilesAndElements)
{
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
    // Taken before the run, because afterwards the same paths hold the trimmed archive and
    // manifest.
    const std::vector<std::string> namesBefore = ArchiveNames(k.Archive());
    const std::string archiveBefore = ReadFile(k.Archive());
    const std::string manifestBefore = ReadFile(k.Manifest());

    const TrimJobResult result = k.Trim(k.observer);
    ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();

    EXPECT_EQ(k.observer.texts, kStageTexts);
    std::vector<std::string> prefixes;
    for (const WideString& prefix : result.deletePrefixes)
        prefixes.push_back(WideToNarrow(prefix));
    EXPECT_EQ(prefixes, kExpectedPrefixes);
    EXPECT_EQ(result.engine, EngineKind::Tools);
    EXPECT_EQ(result.archiveBackup, k.Kit().string() + "/Copy of updateSite.zip");
    EXPECT_EQ(result.manifestBackup, k.Kit().string() + "/deploy/Copy of install.xml");
    EXPECT_EQ(result.entriesRemoved, kExpectedDeleted.size());

    EXPECT_EQ(ArchiveNames(k.Archive()), Without(namesBefore, kExpectedDeleted));
    EXPECT_TRUE(ArchiveHoldsLink(k.Archive(), "keep.link", "LICENSE"));
    // The site holds a link to this file. Removing the link's entry must not follow it to the
    // target.
    EXPECT_EQ(ReadFile(k.Outside()), "never touched\n");
    EXPECT_EQ(ReadFile(k.Kit() / "Copy of updateSite.zip"), archiveBefore);
    EXPECT_EQ(ReadFile(k.Kit() / "deploy" / "Copy of install.xml"), manifestBefore);

    // Opt.Editor was chosen and yet appears here. The kit has two elements with that id, and the
    // run takes out the one named "Editor" while "Editor again" stays.
    const std::vector<std::pair<std::string, std::string>> expectedElements = {
        {"Keep.Core", "Core"}, {"Hidden.Thing", "Hidden"}, {"Opt.Editor", "Editor again"}, {"Opt.Other", "Other"}};
    EXPECT_EQ(InstallFeaturesOf(k.Manifest()), expectedElements);
    // The loaded document must change along with the file, or the session would go on showing
    // features that are gone.
    EXPECT_EQ(InstallFeaturesOf(k.session.CurrentKit()->Document()), expectedElements);

    EXPECT_TRUE(fs::is_empty(k.TempRoot()));
    std::vector<std::string> kitFiles;
    for (const auto& entry : fs::recursive_directory_iterator(k.Kit()))
        kitFiles.push_back(fs::relative(entry.path(), k.Kit()).string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with the literal list.
    std::sort(kitFiles.begin(), kitFiles.end());
    EXPECT_EQ(kitFiles,
              (std::vector<std::string>{".Copy of updateSite.zip.vorlane-run", "Copy of updateSite.zip", "deploy",
                                        "deploy/Copy of install.xml", "deploy/install.xml", "updateSite.zip"}));

    // The record a restore goes by: this run's two backups, what they and the
    // files left behind hold, and what was removed.
    const Result<RunRecord> record = ReadRunRecord((k.Kit() / ".Copy of updateSite.zip.vorlane-run").string());
    ASSERT_TRUE(record.ok()) << record.message();
    EXPECT_EQ(record->archiveBackupName, "Copy of updateSite.zip");
    EXPECT_EQ(record->manifestBackupName, "Copy of install.xml");
    // The state before the run is fingerprinted from the backup, while the two "left" values below
    // come from the files now in place. Swapping them would make the record describe the wrong
    // state.
    EXPECT_EQ(record->archiveBefore, FingerprintOf(result.archiveBackup).value());
    EXPECT_EQ(record->manifestLeft, FingerprintOf(k.Manifest().string()).value());
    EXPECT_EQ(record->archiveLeft, FingerprintOf(k.Archive().string()).value());
    EXPECT_EQ(record->removed, (std::vector<RemovedFeature>{{u"Opt.Editor", u"Editor"}, {u"Opt.Tools", u"Tools"}}));
}

TEST_F(TrimRunTest, PlanListsWhatTheRunThenRemoves)
{
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
    // Planned before the run, so the same kit and selection go through the plan and then the job.
    // The later comparisons show that the two agree.
    Result<TrimPlan> planned = PlanTrim(*k.session.CurrentKit(), k.session.SelectedIds());
    ASSERT_TRUE(planned.ok()) << planned.message();
    const TrimPlan& plan = *planned;
    EXPECT_EQ(plan.entries, kExpectedDeleted);
    // The expected total adds up full content lengths, so the plan has to count unpacked sizes and
    // not the compressed ones in the archive.
    std::uint64_t bytes = 0;
    for (const SiteEntry& entry : kSite)
        if (std::find(kExpectedDeleted.begin(), kExpectedDeleted.end(), entry.path) != kExpectedDeleted.end())
            bytes += entry.content.size();
    bytes += k.Outside().string().size(); // the link stores its target
    EXPECT_EQ(plan.bytes, bytes);
    EXPECT_EQ(plan.features, (std::vector<WideString>{u"Opt.Editor", u"Opt.Tools"}));
    EXPECT_EQ(plan.prefixes, (std::vector<WideString>{u"org.sample.editor", u"com.tools.plugin"}));

    const std::vector<std::string> before = ArchiveNames(k.Archive());
    const TrimJobResult result = k.Trim(k.observer);
    ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();
    EXPECT_EQ(result.entriesRemoved, plan.entries.size());
    EXPECT_EQ(result.bytesRemoved, plan.bytes);
    const std::vector<std::string> after = ArchiveNames(k.Archive());
    std::vector<std::string> removed;
    // set_difference needs both ranges sorted, so this step relies on ArchiveNames returning its
    // names in order.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
    EXPECT_EQ(removed, plan.entries);
}

TEST_F(TrimRunTest, PreparedTrimChecksTheIdsOnceAndGivesThePlanAndAReadyJob)
{
    // The fixture has not loaded a kit into its session yet, so both the job and the plan must
    // come back as errors.
    const PreparedTrim none = k.session.PrepareTrim({u"Opt.Tools"});
    EXPECT_EQ(none.job.message(), kNoKitLoaded);
    EXPECT_FALSE(none.plan.ok());

    // Any path in the kit stands for it, and is normalised once.
    ASSERT_TRUE(k.session.LoadKit((k.Kit() / "deploy" / ".." / "deploy" / "install.xml").string()).ok());
    EXPECT_EQ(k.session.CurrentKit()->Location(), k.Kit().string() + "/");

    // One bad id refuses the whole choice, although Opt.Tools is valid. Keep.Core is given twice
    // but is reported once, at its first position: {Keep.Core, No.Such}.
    const PreparedTrim refused = k.session.PrepareTrim({u"Keep.Core", u"Opt.Tools", u"No.Such", u"Keep.Core"});
    EXPECT_EQ(refused.choice.unknown, (std::vector<WideString>{u"Keep.Core", u"No.Such"}));
    EXPECT_EQ(refused.job.message(), "Not installfeatures that can be removed from this kit: \"Keep.Core\" "
                                     "\"No.Such\"\nNothing was changed.");
    EXPECT_EQ(refused.plan.message(), refused.job.message());

    // A repeated valid id is no error. The second Opt.Editor is dropped and the order of first
    // appearance is kept.
    PreparedTrim prepared = k.session.PrepareTrim({u"Opt.Editor", u"Opt.Tools", u"Opt.Editor"});
    ASSERT_TRUE(prepared.choice.unknown.empty());
    EXPECT_EQ(IdsOf(prepared.choice.chosen), (std::vector<WideString>{u"Opt.Editor", u"Opt.Tools"}));
    EXPECT_EQ(NamesOf(prepared.choice.chosen), (std::vector<WideString>{u"Editor", u"Tools"}));
    ASSERT_TRUE(prepared.plan.ok()) << prepared.plan.message();
    EXPECT_EQ(prepared.plan->entries, kExpectedDeleted);
    ASSERT_TRUE(prepared.job.ok()) << prepared.job.message();
    // Runs the prepared job directly and not through the fixture, so the job is shown to need no
    // further setup. Moving it out leaves the plan member usable for the comparison below.
    const TrimJobResult result = std::move(prepared.job).value().Run(k.observer);
    ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();
    EXPECT_EQ(result.entriesRemoved, prepared.plan->entries.size());
}

// A plain TEST, because each pass of the loop needs a kit of its own; the backups of the first
// pass would change the names expected in the second.
TEST(TrimRunPlan, NamesTheBackupsThatTheRunThenKeeps)
{
    // Without earlier backups, and with both names taken by an earlier run.
    for (const bool earlier : {false, true}) {
        KitFixture k;
        if (earlier) {
            // The text differs from real archive data, so an overwritten older backup cannot be
            // mistaken for an untouched one.
            WriteFile(k.Kit() / "Copy of updateSite.zip", "older backup");
            WriteFile(k.Kit() / "deploy" / "Copy of install.xml", "older manifest backup");
        }
        ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor"}));
        Result<TrimPlan> planned = PlanTrim(*k.session.CurrentKit(), k.session.SelectedIds());
        ASSERT_TRUE(planned.ok()) << planned.message();
        const TrimPlan& plan = *planned;
        // A taken name gets one more "Copy of " in front: with "Copy of updateSite.zip" present,
        // the next backup is "Copy of Copy of updateSite.zip".
        const std::string copies = earlier ? "Copy of Copy of " : "Copy of ";
        EXPECT_EQ(fs::path(plan.archiveBackup), k.Kit() / (copies + "updateSite.zip")) << earlier;
        EXPECT_EQ(fs::path(plan.manifestBackup), k.Kit() / "deploy" / (copies + "install.xml")) << earlier;

        const std::string archiveBefore = ReadFile(k.Archive());
        const std::string manifestBefore = ReadFile(k.Manifest());
        const TrimJobResult result = k.Trim(k.observer);
        ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();
        EXPECT_EQ(result.archiveBackup, plan.archiveBackup);
        EXPECT_EQ(result.manifestBackup, plan.manifestBackup);
        EXPECT_EQ(ReadFile(plan.archiveBackup), archiveBefore);
        EXPECT_EQ(ReadFile(plan.manifestBackup), manifestBefore);
    }
}

TEST_F(TrimRunTest, PlanOfACorruptArchiveFails)
{
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor"}));
    // Spoiled after the load, so the error must come from planning, which reads the archive as it
    // is now.
    WriteFile(k.Archive(), "not an archive");
    EXPECT_FALSE(PlanTrim(*k.session.CurrentKit(), k.session.SelectedIds()).ok());
}

TEST_F(TrimRunTest, RunWithoutPrefixesRepacksEverythingAndStacksBackupNames)
{
    // Every leading part of its requirement is in a kept one: no prefix.
    std::vector<FeatureRecipe> features = kFeatures;
    // The extra optional feature shares its one requirement with a kept feature, so choosing it
    // changes the manifest and deletes no files.
    features.push_back(Feature("Opt.Shared", "Shared").Requires("org.sample.core.feature"));
    k.Build(features, kSite);
    WriteFile(k.Kit() / "Copy of updateSite.zip", "older backup");
    WriteFile(k.Kit() / "deploy" / "Copy of install.xml", "older manifest backup");
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Shared"}));
    const std::vector<std::string> namesBefore = ArchiveNames(k.Archive());
    const std::string archiveBefore = ReadFile(k.Archive());
    const std::string manifestBefore = ReadFile(k.Manifest());

    const TrimJobResult result = k.Trim(k.observer);
    ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();
    EXPECT_EQ(k.observer.texts, kStageTexts);
    EXPECT_EQ(result.archiveBackup, k.Kit().string() + "/Copy of Copy of updateSite.zip");
    EXPECT_EQ(result.manifestBackup, k.Kit().string() + "/deploy/Copy of Copy of install.xml");
    EXPECT_TRUE(result.deletePrefixes.empty());
    EXPECT_EQ(result.entriesRemoved, 0u);
    EXPECT_EQ(ArchiveNames(k.Archive()), namesBefore);
    // The link must come through expanding and packing still as a link with its old target, not as
    // a copy of the file it points to.
    EXPECT_TRUE(ArchiveHoldsLink(k.Archive(), "plugins/org.sample.editor.link", k.Outside().string()));
    EXPECT_EQ(ReadFile(k.Kit() / "Copy of updateSite.zip"), "older backup");
    EXPECT_EQ(ReadFile(k.Kit() / "Copy of Copy of updateSite.zip"), archiveBefore);
    EXPECT_EQ(ReadFile(k.Kit() / "deploy" / "Copy of install.xml"), "older manifest backup");
    EXPECT_EQ(ReadFile(k.Kit() / "deploy" / "Copy of Copy of install.xml"), manifestBefore);
    // One recipe was added to the kit and one was trimmed, so the count is back at that of
    // kFeatures.
    EXPECT_EQ(InstallFeaturesOf(k.Manifest()).size(), kFeatures.size());
}

TEST_F(TrimRunTest, SelectionRefusesIdsThatAreNotListed)
{
    ASSERT_TRUE(k.session.LoadKit(k.Kit().string() + "/").ok());
    // Given in the reverse of the usual order, to show that the selection keeps the caller's
    // order.
    ASSERT_TRUE(k.session.SelectFeatures({u"Opt.Tools", u"Opt.Editor"}).ok());
    EXPECT_EQ(k.session.SelectedNames(), (std::vector<WideString>{u"Tools", u"Editor"}));
    // In turn a kept id, a hidden one, a listed one in the wrong case, one that does not exist and
    // an empty one. The comparison is therefore exact and case-sensitive.
    for (const WideString& id : std::vector<WideString>{u"Keep.Core", u"Hidden.Thing", u"opt.tools", u"No.Such", u""}) {
        // Each bad id is paired with a valid one. If the valid part were taken over, the selection
        // would shrink to {Opt.Tools} and the last check in the loop would notice.
        const Status refused = k.session.SelectFeatures({u"Opt.Tools", id});
        EXPECT_FALSE(refused.ok()) << WideToNarrow(id);
        EXPECT_NE(refused.message().find("\"" + WideToNarrow(id) + "\""), std::string::npos) << refused.message();
        EXPECT_EQ(k.session.SelectedIds(), (std::vector<WideString>{u"Opt.Tools", u"Opt.Editor"}));
    }
}

TEST_F(TrimRunTest, SelectionTakesTheNamesThroughTheKitTexts)
{
    std::vector<FeatureRecipe> features = kFeatures;
    // Index 2 has to be the recipe of Opt.Tools. Reordering kFeatures would put the key on another
    // feature and break the expected names.
    features[2].name = "%tools.name";
    k.Build(features, kSite);
    // Holds the text for the key that follows the percent sign in the name. The selection must
    // show "Tool Box" and not the raw "%tools.name".
    WriteFile(k.Kit() / "deploy" / "install_en.properties", "tools.name=Tool Box\n");
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Tools", u"Opt.Editor"}));
    EXPECT_EQ(k.session.SelectedNames(), (std::vector<WideString>{u"Tool Box", u"Editor"}));
}

TEST_F(TrimRunTest, LoadingAMissingKitKeepsTheLoadedOne)
{
    TrimSession fresh;
    const Result<TrimJob> none = fresh.MakeJob();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.message(), "No kit is loaded.");

    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Tools"}));
    // A failed load must not be half applied: the kit, the selection and the ability to make a job
    // are each checked below.
    const Status failed = k.session.LoadKit((k.temp.path() / "nowhere").string() + "/");
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.message().find("does not exist"), std::string::npos);
    ASSERT_NE(k.session.CurrentKit(), nullptr);
    EXPECT_EQ(k.session.CurrentKit()->Location(), k.Kit().string() + "/");
    EXPECT_EQ(k.session.SelectedIds(), (std::vector<WideString>{u"Opt.Tools"}));
    EXPECT_TRUE(k.session.MakeJob().ok());
}

// Takes the site by value, so the shared kSite stays as it is for the other tests.
std::vector<SiteEntry> WithFile(std::vector<SiteEntry> site, SiteEntry extra)
{
    site.push_back(std::move(extra));
    return site;
}

// Records a run's byte progress; asks to stop once it has seen stopAfter reports.
class BytesObserver : public RecordingObserver {
public:
    void ReportBytes(std::uint64_t done, std::uint64_t total) override { reports.emplace_back(done, total); }
    // Zero means never stop. With 2, the answer turns true as soon as the second report has been
    // stored, and it stays true.
    bool CancelRequested() override { return stopAfter != 0 && reports.size() >= stopAfter; }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    std::size_t stopAfter = 0;
};

TEST_F(TrimRunTest, TheDirectEngineCopiesInPiecesReportingBytesAndStopsBetweenThem)
{
    // The file is 24 << 20, or 25,165,824 bytes, and hardly compresses, so copying it takes enough
    // pieces for a stop request to land between them.
    k.Build(kFeatures, WithFile(kSite, {"big.bin", RandomBytes(std::size_t{24} << 20, 5), ""}));
    k.session.SetEngine(EngineKind::Direct);
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor"}));
    const TreeSnapshot before = SnapshotTree(k.Kit());

    BytesObserver stopping;
    // Exactly two reports are expected afterwards. A third would mean that a piece was copied
    // without asking the observer first.
    stopping.stopAfter = 2;
    const TrimJobResult stopped = k.Trim(stopping);
    EXPECT_EQ(stopped.status, JobStatus::Cancelled) << stopped.outcome.message();
    EXPECT_EQ(stopping.reports.size(), 2u) << "the copy went on after the stop request";
    EXPECT_EQ(SnapshotTree(k.Kit()), before);

    BytesObserver observer;
    // Uses the same session again: a cancelled run must leave the kit, the selection and the
    // loaded document fit for another run.
    const TrimJobResult result = k.Trim(observer);
    ASSERT_EQ(result.status, JobStatus::Completed) << result.outcome.message();
    ASSERT_GE(observer.reports.size(), 6u);
    // The bytes done may stand still but never go back, and the total must be fixed from the first
    // report on, or a progress bar would jump.
    for (std::size_t i = 1; i < observer.reports.size(); ++i) {
        EXPECT_LE(observer.reports[i - 1].first, observer.reports[i].first);
        EXPECT_EQ(observer.reports[i].second, observer.reports.front().second);
    }
    EXPECT_EQ(observer.reports.back().first, observer.reports.back().second);
    // The total counts copied archive data, so it cannot exceed the size of the new archive.
    EXPECT_LE(observer.reports.back().second, fs::file_size(k.Archive()));
}

void WriteExecutable(const fs::path& path, const std::string& text)
{
    WriteFile(path, text);
    // Replaces the file's mode instead of adding to it, which gives 0711.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

// A placeholder: the start folder differs for each fixture, so the table cannot hold its real
// path. The test swaps it in when it sets PATH.
constexpr const char* kStartBin = "{start}/bin";

struct FailureCase {
    const char* name;
    // Must leave a manifest that still loads, because the test asserts a successful load and
    // selection right after it.
    std::function<void(KitFixture&)> sabotage; // before the kit is loaded
    // Checked twice: in the opening words of the message, and as the last stage the observer saw.
    std::string_view failedStage;
    const char* reason;             // part of the message
    bool withoutPrivileges = false; // permission bits must count, also as root
    rlim_t fileSizeLimit = 0;       // 0: none
    const char* path = nullptr;     // PATH during the run, when set; kStartBin: the start folder's bin
};

// The trailing fields of a row may be left out and then take their defaults. A row that sets a
// PATH has to spell out the two fields before it.
const FailureCase kFailureCases[] = {
    {"CorruptArchive", [](KitFixture& k) { WriteFile(k.Archive(), RandomBytes(5000, 1)); }, kExpandingStatus,
     "unzip ended with exit status 9:\n"},
    {"NoToolAnywhere",
     [](KitFixture&) {
         // A zip in the current directory of the run is not taken for a bare name.
         WriteExecutable(fs::current_path() / "zip", "#!/bin/sh\nexit 0\n");
         // Both tools are planted in the current folder, and the PATH ":.:" names that folder
         // three times: as an empty part, as a dot and as another empty part. Neither may be
         // picked up.
         WriteExecutable(fs::current_path() / "unzip", "#!/bin/sh\nexit 0\n");
     },
     kExpandingStatus, "was not found on PATH", false, 0, ":.:"},
    {"OnlyZipMissing",
     [](KitFixture& k) {
         // Looks up the real unzip while PATH is still the normal one; the test replaces PATH
         // after the sabotage. The failure is expected at the expanding stage, so a missing zip
         // must be noticed before the stage that packs.
         const Result<NarrowString> unzip = LocateTool("unzip");
         ASSERT_TRUE(unzip.ok()) << unzip.message();
         fs::create_directories(k.Start() / "bin");
         fs::create_symlink(*unzip, k.Start() / "bin" / "unzip");
         WriteExecutable(k.Start() / "zip", "#!/bin/sh\nexit 0\n"); // in the current folder: not taken
     },
     kExpandingStatus, "the zip tool cannot be run", false, 0, kStartBin},
    {"ZipToolFails",
     [](KitFixture& k) {
         const Result<NarrowString> unzip = LocateTool("unzip");
         ASSERT_TRUE(unzip.ok()) << unzip.message();
         fs::create_directories(k.Start() / "bin");
         fs::create_symlink(*unzip, k.Start() / "bin" / "unzip");
         // Starts normally and then fails, so the run gets as far as packing. The message must
         // carry both the exit status and what the tool wrote to its error output.
         WriteExecutable(k.Start() / "bin" / "zip", "#!/bin/sh\necho 'zip error: disk on fire' >&2\nexit 15\n");
     },
     kCreatingStatus, "zip ended with exit status 15:\nzip error: disk on fire", false, 0, kStartBin},
    {"ReadOnlyKitFolder",
     [](KitFixture& k) { fs::permissions(k.Kit(), fs::perms::owner_read | fs::perms::owner_exec); }, kDeterminingStatus,
     "Permission denied", true},
    {"ReadOnlyDeployFolder",
     [](KitFixture& k) { fs::permissions(k.Kit() / "deploy", fs::perms::owner_read | fs::perms::owner_exec); },
     kCopyingStatus, "Permission denied", true},
    {"TemporaryFolderFillsUp",
     [](KitFixture& k) {
         // The file has 262,144 bytes and the limit is 65,536, so unzip cannot write it out. The
         // archive itself is built here, before the limit applies.
         k.Build(kFeatures, WithFile(kSite, {"big.bin", RandomBytes(256 * 1024, 2), ""}));
     },
     kExpandingStatus, "unzip ended with exit status", false, 64 * 1024},
    {"NewArchiveCannotBeWritten",
     [](KitFixture& k) {
         std::vector<SiteEntry> site = kSite;
         // Each part has 49,152 bytes and fits under the limit of 102,400, so expanding succeeds.
         // The three together make 147,456 bytes that hardly compress, so the new archive is what
         // goes over the limit.
         for (int i = 0; i < 3; ++i)
             site.push_back({"data/part" + std::to_string(i) + ".bin", RandomBytes(48 * 1024, 3 + i), ""});
         k.Build(kFeatures, site);
     },
     kCreatingStatus, "zip ended with exit status", false, 100 * 1024},
    {"NothingLeftToPack",
     [](KitFixture& k) {
         // Only files that the prefixes select, and no folder.
         fs::remove_all(k.Site());
         // Both names begin with a prefix of the chosen features, so deleting empties the folder
         // and zip has nothing left to pack.
         WriteSite(k.Site(), {{"org.sample.editor.a.jar", "a\n", ""}, {"com.tools.plugin.b.jar", "b\n", ""}});
         // The old archive goes first, so that the new one holds just these two files.
         fs::remove(k.Archive());
         ZipWithTool(k.Site(), k.Archive());
     },
     kCreatingStatus, "zip found nothing to pack (exit status 12)"},
};

// Runs a test in a folder of its own choosing.
class CurrentDirectory {
public:
    // The old folder is stored in the initialiser, before the body changes to the new one.
    explicit CurrentDirectory(const fs::path& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~CurrentDirectory() { fs::current_path(m_previous); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path m_previous;
};

class TrimFailureTest : public testing::TestWithParam<FailureCase> {
protected:
    KitFixture k;
};

TEST_P(TrimFailureTest, LeavesTheKitAsItWas)
{
    const FailureCase& c = GetParam();
    // Set before the sabotage, since some cases plant files in the current folder. As a local it
    // is also undone before the fixture, which owns the folder, is destroyed.
    const CurrentDirectory inStart(k.Start());
    c.sabotage(k);
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
    // Taken after the sabotage, so the damage done on purpose counts as the state that the run
    // must keep.
    const TreeSnapshot before = SnapshotTree(k.Kit());

    WorkResult result;
    {
        // The guards end with this block, so the checks after it run with the normal PATH and
        // without a file size limit. Both stay empty unless the case asks for them.
        std::optional<EnvGuard> path;
        if (c.path)
            path.emplace("PATH", c.path == std::string_view(kStartBin) ? (k.Start() / "bin").c_str() : c.path);
        std::optional<FileSizeLimit> limit;
        if (c.fileSizeLimit != 0)
            limit.emplace(c.fileSizeLimit);
        const auto run = [&] { return k.Trim(k.observer).outcome; };
        // Permission bits do not hold root back, so the read-only cases go through
        // RunUnprivileged. It is given the two folders that the run has to work in.
        result = c.withoutPrivileges ? RunUnprivileged({k.Kit(), k.TempRoot()}, run) : WorkResult(run());
    }

    EXPECT_FALSE(result.ok);
    // A search from position 0 backwards can match at the very start alone, so this tests that the
    // message begins with the failed stage.
    EXPECT_EQ(result.message.rfind("Failed at \"" + std::string(c.failedStage) + "\":\n", 0), 0u) << result.message;
    EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("The kit was left as it was."), std::string::npos) << result.message;
    // After a run in a child, the observer and the session here have seen nothing of it. What can
    // still be checked is the message and the files on disk.
    if (!result.inChild) {
        ASSERT_FALSE(k.observer.texts.empty());
        EXPECT_EQ(k.observer.texts.back(), c.failedStage);
        EXPECT_EQ(std::find(k.observer.texts.begin(), k.observer.texts.end(), kCompleteStatus), k.observer.texts.end());
        // The loaded manifest is as it was, so the kit can be trimmed once the cause is gone.
        EXPECT_EQ(InstallFeaturesOf(k.session.CurrentKit()->Document()).size(), kFeatures.size());
    }
    // Covers the whole tree, so a backup or partial file left by the failed run would show up as
    // well.
    EXPECT_EQ(SnapshotTree(k.Kit()), before);
    EXPECT_EQ(ReadFile(k.Outside()), "never touched\n");
    EXPECT_TRUE(fs::is_empty(k.TempRoot()));
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, TrimFailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// Puts a file where the run's private area is just before the run removes it,
// so that the last stage fails after the archive and the manifest were replaced.
class BlockingCleanupObserver : public StageObserver {
public:
    explicit BlockingCleanupObserver(fs::path tempRoot) : m_tempRoot(std::move(tempRoot)) {}
    void AdvanceStage(const std::string& statusText) override
    {
        texts.push_back(statusText);
        // The other stages pass untouched, so the run has already replaced both files when it is
        // disturbed.
        if (statusText != kCleaningStatus)
            return;
        // The run's area is the one folder in the temporary root.
        blocked = fs::directory_iterator(m_tempRoot)->path();
        // The folder must go before a file can take its name. The run then finds a regular file
        // where it expects its folder.
        fs::remove_all(blocked);
        WriteFile(blocked, "in the way");
    }
    std::vector<std::string> texts;
    fs::path blocked;

private:
    fs::path m_tempRoot;
};

TEST_F(TrimRunTest, AFailedCleanupPutsBackTheReplacedArchiveAndManifest)
{
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
    const TreeSnapshot before = SnapshotTree(k.Kit());
    // Unlike the table of failures, this one comes after the replacement, so an unchanged tree
    // proves that the run put the old files back and took its backups away.
    BlockingCleanupObserver observer(k.TempRoot());
    const Status status = k.Trim(observer).outcome;

    EXPECT_FALSE(status.ok());
    const std::string failedAt = "Failed at \"" + std::string(kCleaningStatus) + "\":\n";
    EXPECT_EQ(status.message().rfind(failedAt, 0), 0u) << status.message();
    EXPECT_NE(status.message().find("The kit was left as it was."), std::string::npos) << status.message();
    EXPECT_EQ(observer.texts.back(), kCleaningStatus);
    EXPECT_EQ(SnapshotTree(k.Kit()), before);
    EXPECT_EQ(InstallFeaturesOf(k.session.CurrentKit()->Document()).size(), kFeatures.size());
    // Confirms that the observer hit the run's own area and not some other entry in the temporary
    // root.
    EXPECT_EQ(observer.blocked.filename().string().rfind(kAreaPrefix, 0), 0u) << observer.blocked;
    // The blocking file must still be there: the run may not delete something that is not its
    // folder.
    EXPECT_TRUE(fs::is_regular_file(observer.blocked));
}

TEST_F(TrimRunTest, WithoutATemporaryFolderNothingStarts)
{
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor"}));
    const TreeSnapshot before = SnapshotTree(k.Kit());
    // Changed after the load, so the folder is missing at the time the run wants to make its area.
    k.session.SetTempRoot((k.temp.path() / "no-such-folder").string());
    const Status status = k.Trim(k.observer).outcome;
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message().rfind(kNoTempDirMessage, 0), 0u) << status.message();
    // Exactly one text: the run must give up in its first stage, before anything is expanded.
    EXPECT_EQ(k.observer.texts, std::vector<std::string>{std::string(kDeterminingStatus)});
    EXPECT_EQ(SnapshotTree(k.Kit()), before);
}

// What a run that was killed halfway leaves in the temporary root: its area
// with scripts and the partly expanded site, read-only parts, a dot folder
// and a link to a file outside.
fs::path MakeKilledRunArea(const KitFixture& k)
{
    // Made with the call and prefix of a real area, so the sweep recognises the name.
    const vorlane::Result<std::string> area = MakePrivateDirectory(k.TempRoot().string(), kAreaPrefix);
    // Throws because the fatal GoogleTest assertions cannot be used in a function that returns a
    // value.
    if (!area)
        throw std::runtime_error("cannot make an area");
    const fs::path folder = *area;
    const fs::path work = folder / kWorkFolderName;
    WriteFile(folder / "expand.sh", "\"$1\" -qq \"$2\" -d \"$3\"\n");
    WriteFile(work / "plugins/org.sample.editor_1.0/plugin.xml", "<plugin/>\n");
    WriteFile(work / ".cache/org.sample.editor_1.jar", "below a dot folder\n");
    WriteFile(work / "features/read-only.jar", "read-only\n");
    fs::create_symlink(k.Outside(), work / "outside.link");
    // Permissions come last, since nothing more could be written into the folder afterwards. A
    // user other than root cannot delete from it either until write permission is given back,
    // which the sweep has to manage.
    fs::permissions(work / "features/read-only.jar", fs::perms::owner_read);
    fs::permissions(work / "features", fs::perms::owner_read | fs::perms::owner_exec);
    return folder;
}

TEST_F(TrimRunTest, ALeftoverOfAKilledRunGoesBeforeTheNextRun)
{
    const fs::path leftover = MakeKilledRunArea(k);
    // Not a leftover of ours: a name mkdtemp would not make.
    WriteFile(k.TempRoot() / "vorlane-kept" / "file", "stays\n");
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
    const std::vector<std::string> namesBefore = ArchiveNames(k.Archive());

    const Status status = k.Trim(k.observer).outcome;
    ASSERT_TRUE(status.ok()) << status.message();

    // Asks about the path itself without following links.
    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
    EXPECT_EQ(ReadFile(k.TempRoot() / "vorlane-kept" / "file"), "stays\n");
    // The one entry left is vorlane-kept, so the old area and the area of this run are both gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(k.TempRoot()), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadFile(k.Outside()), "never touched\n");
    EXPECT_EQ(ArchiveNames(k.Archive()), Without(namesBefore, kExpectedDeleted));
}

// Starts another run's sweep of the temporary root at every stage.
class SweepingObserver : public StageObserver {
public:
    explicit SweepingObserver(const fs::path& root) : m_root(root.string()) {}
    void AdvanceStage(const std::string& statusText) override
    {
        texts.push_back(statusText);
        // Called from within the running job, while its area exists from some stage on. The sweep
        // has to tell an area in use from an abandoned one, although both carry the same prefix.
        RemoveAbandonedPrivateDirectories(m_root, kAreaPrefix);
    }
    std::vector<std::string> texts;

private:
    std::string m_root;
};

TEST_F(TrimRunTest, AnotherRunStartingMeanwhileLeavesTheAreaInUseAlone)
{
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
    const std::vector<std::string> namesBefore = ArchiveNames(k.Archive());
    SweepingObserver observer(k.TempRoot());

    const Status status = k.Trim(observer).outcome;
    // Success is the proof here: had a sweep taken the area, the later stages would have lost
    // their expanded files.
    ASSERT_TRUE(status.ok()) << status.message();

    EXPECT_EQ(observer.texts.back(), kCompleteStatus);
    EXPECT_EQ(ArchiveNames(k.Archive()), Without(namesBefore, kExpectedDeleted));
    EXPECT_TRUE(fs::is_empty(k.TempRoot()));
}

TEST_F(TrimRunTest, ALeftoverThatCannotBeRemovedDoesNotStopTheRun)
{
    // Not every environment can create entries that belong to another user, and without them the
    // test would prove nothing.
    if (!CanMakeForeignEntries())
        GTEST_SKIP() << "needs a folder that the run's user cannot empty";
    const fs::path leftover = MakeKilledRunArea(k);
    // A folder of root's in the leftover keeps its file from the run's user.
    const fs::path stuck = leftover / "stuck";
    WriteFile(stuck / "file", "cannot go\n");
    // Mode 0755: others may list and enter the folder but not write to it, and deleting a file
    // needs write permission on its folder.
    fs::permissions(stuck, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    ASSERT_TRUE(k.LoadAndSelect({u"Opt.Editor", u"Opt.Tools"}));
    const std::vector<std::string> namesBefore = ArchiveNames(k.Archive());

    const WorkResult result =
        RunUnprivileged({k.Kit(), k.TempRoot()}, [&] { return k.Trim(k.observer).outcome; }, {stuck});

    EXPECT_TRUE(result.ok) << result.message;
    // The run tried: what its user could remove is gone.
    EXPECT_FALSE(fs::exists(leftover / "expand.sh"));
    // Read after the run to show that the stuck part really was beyond its reach, so the success
    // above was not due to an easy removal.
    EXPECT_EQ(ReadFile(stuck / "file"), "cannot go\n");
    // The one entry is the old area with its stuck folder; the area of this run has been removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(k.TempRoot()), fs::directory_iterator()), 1);
    EXPECT_EQ(ArchiveNames(k.Archive()), Without(namesBefore, kExpectedDeleted));
}

} // namespace
} // namespace vorlane::test
