/*
 * Runs the command-line program as a child process on small kits in temporary folders, and judges
 * check by its exit status, JSON result, text report and the state of the kit afterwards. Helpers
 * build a sound kit of four archive entries, and the tests then damage, lock, trim or half-finish
 * it. The status expected of check is 0 without findings, 1 with findings and 2 where there is no
 * kit. Entries are addressed by position and counts compared exactly, so changing the shared
 * entries or manifest breaks many expectations.
 */
#include "cli/cli_process.h"
#include "cli/held_tool.h"
#include "cli/test_kit.h"
#include "operation/kit_journal.h"
#include "operation/kit_lock.h"
#include "support/temp_dir.h"
#include "support/zip_facts.h"
#include "support/zip_writer.h"

#include "../sys/env_guard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

const std::string kCharts = "plugins/org.demo.charts_1.0.jar";

std::string Manifest()
{
    // Trimming x.help takes one entry out of the archive (4 become 3); trimming x.charts takes two
    // (4 become 2), as it requires both a feature and a plug-in.
    return ManifestXml({
        Feature("x.charts", "Charts").Requires("org.demo.charts.feature").Requires("org.demo.charts"),
        Feature("x.help", "Help").Requires("org.demo.help.feature"),
    });
}

// Seventeen different lines repeated, so the text compresses well, yet its compressed data still
// reaches past the 20 bytes after which the helpers below change a byte.
std::string Text()
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "chart " + std::to_string(i % 17) + " of a plug-in\n";
    return text;
}

// The kit's entries; prefix goes in front of every name ("./", as bsdtar writes them).
std::vector<RawEntry> Entries(const std::string& prefix = {})
{
    // The order matters: tests take index 1 for the charts plug-in and index 2 for the help
    // feature. Messages count from 1, so index 1 is reported as entry 2.
    return {
        RawEntry::File(prefix + "features/org.demo.charts.feature_1.0.jar", "charts feature"),
        RawEntry::File(prefix + kCharts, Text()).Deflated(),
        RawEntry::File(prefix + "features/org.demo.help.feature_1.0.jar", "help feature"),
        RawEntry::File(prefix + "site.xml", "<site/>"),
    };
}

void MakeKit(const fs::path& kit, const std::vector<RawEntry>& entries)
{
    WriteKit(kit, Manifest(), {});
    WriteFile(kit / "updateSite.zip", BuildZip(entries));
}

// The charts plug-in compressed by method (8, 12, 14, 93), with one byte of
// its data changed.
std::string DamagedArchive(std::uint16_t method)
{
    std::vector<RawEntry> entries = Entries();
    entries[1].CompressedBy(method);
    std::string bytes = BuildZip(entries);
    // The first match of the name is in the entry's local header, ahead of the central directory.
    // The data follows the name, so 20 bytes further on lies compressed data. XOR with a nonzero
    // value is sure to change the byte, while lengths and offsets stay right, so only reading the
    // data shows the damage.
    bytes[bytes.find(kCharts) + kCharts.size() + 20] ^= 0x5a;
    return bytes;
}

nlohmann::json CheckJson(const fs::path& kit, int expectedStatus)
{
    const ProgramRun run = RunCli({"check", kit.string(), "--json"});
    EXPECT_EQ(run.exitStatus, expectedStatus) << run.out << run.err;
    // Throws, and so fails the test, if standard output holds anything besides one JSON document.
    return nlohmann::json::parse(run.out);
}

bool AnyContains(const nlohmann::json& lines, const std::string& text)
{
    for (const auto& line : lines)
        if (line.get<std::string>().find(text) != std::string::npos)
            return true;
    return false;
}

TEST(Check, AGoodKitIsAllWellAndUnchanged)
{
    TempDir kit;
    MakeKit(kit.path(), Entries());
    // Compared after the last run, so it covers the text check, the JSON check and list together.
    const auto snapshot = FolderSnapshot(kit.path());
    const ProgramRun text = RunCli({"check", kit.folder()});
    EXPECT_EQ(text.exitStatus, 0) << text.out << text.err;
    EXPECT_NE(text.out.find("All is well."), std::string::npos) << text.out;
    const nlohmann::json result = CheckJson(kit.path(), 0);
    EXPECT_EQ(result.at("ok"), true);
    EXPECT_EQ(result.at("entryCount"), 4);
    EXPECT_EQ(result.at("entriesChecked"), 4);
    ASSERT_EQ(result.at("selectable").size(), 2u);
    EXPECT_EQ(result.at("selectable")[0].at("id"), "x.charts");
    EXPECT_EQ(result.at("selectable")[1].at("id"), "x.help");
    EXPECT_EQ(result.at("selectable"),
              nlohmann::json::parse(RunCli({"list", kit.folder(), "--json"}).out).at("installfeatures"));
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot);
}

TEST(Check, AfterATrimListsItsBackupsAndRunRecord)
{
    TempDir kit;
    MakeKit(kit.path(), Entries());
    ASSERT_EQ(RunCli({"trim", kit.folder(), "x.help", "--yes"}).exitStatus, 0);
    // Backups and the run record are listed but are no findings, so the status stays 0.
    const nlohmann::json result = CheckJson(kit.path(), 0);
    EXPECT_EQ(result.at("archiveBackups"), nlohmann::json::array({kit.folder() + "Copy of updateSite.zip"}));
    EXPECT_EQ(result.at("manifestBackups"), nlohmann::json::array({kit.folder() + "deploy/Copy of install.xml"}));
    EXPECT_EQ(result.at("runRecords").size(), 1u);
    EXPECT_EQ(result.at("entryCount"), 3);
}

TEST(Check, ARunRecordWhoseBackupsAreGoneIsAFinding)
{
    // Each backup is removed in a kit of its own: losing either one alone must be enough for a
    // finding.
    for (const char* backup : {"Copy of updateSite.zip", "deploy/Copy of install.xml"}) {
        TempDir kit;
        MakeKit(kit.path(), Entries());
        ASSERT_EQ(RunCli({"trim", kit.folder(), "x.help", "--yes"}).exitStatus, 0);
        fs::remove(kit.path() / backup);
        const nlohmann::json result = CheckJson(kit.path(), 1);
        EXPECT_EQ(result.at("ok"), false) << backup;
        EXPECT_TRUE(AnyContains(result.at("findings"), "its backup " + kit.folder() + backup + " is gone"))
            << result.dump();
    }
}

TEST(Check, ADamagedKeptEntryIsFoundAndATrimRefusesItLeavingTheKitAsItWas)
{
    for (const std::uint16_t method : std::initializer_list<std::uint16_t>{8, 12, 14, 93}) {
        SCOPED_TRACE("method " + std::to_string(method));
        TempDir kit;
        MakeKit(kit.path(), Entries());
        WriteFile(kit.path() / "updateSite.zip", DamagedArchive(method));
        const auto snapshot = FolderSnapshot(kit.path());

        const nlohmann::json result = CheckJson(kit.path(), 1);
        EXPECT_TRUE(AnyContains(result.at("findings"), "entry 2 (" + kCharts + ") is damaged")) << result.dump();

        // The charts plug-in does not belong to x.help, so the damaged entry is one the trim would
        // keep, and it must be checked before anything in the kit changes.
        const ProgramRun trim = RunCli({"trim", kit.folder(), "x.help", "--yes"});
        EXPECT_EQ(trim.exitStatus, 1);
        EXPECT_NE(trim.err.find("entry 2 (" + kCharts + ") is damaged"), std::string::npos) << trim.err;
        EXPECT_EQ(FolderSnapshot(kit.path()), snapshot) << "the failed run changed the kit";

        // Unchecked, the damaged entry is carried over as it is.
        const ProgramRun unchecked = RunCli({"trim", kit.folder(), "x.help", "--yes", "--no-verify"});
        EXPECT_EQ(unchecked.exitStatus, 0) << unchecked.err;
    }
}

TEST(Check, AnInstallfeatureWhoseFilesWereRemovedByHandIsAFinding)
{
    TempDir kit;
    std::vector<RawEntry> entries = Entries();
    entries.erase(entries.begin() + 2); // the help feature's jar
    MakeKit(kit.path(), entries);
    const nlohmann::json result = CheckJson(kit.path(), 1);
    // The whole array is compared, so x.charts, whose files are still there, must not give a
    // finding of its own.
    EXPECT_EQ(result.at("findings"),
              nlohmann::json::array(
                  {"installfeature x.help: its requirement org.demo.help.feature has no files in the archive"}));
}

TEST(Check, WhatAnInterruptedRunLeftIsAFinding)
{
    TempDir kit;
    MakeKit(kit.path(), Entries());
    // There is no journal and no held lock here: this file alone must tell of the interrupted run.
    WriteFile(kit.path() / ".vorlane-record-a1b2c3", "half a record");
    const nlohmann::json result = CheckJson(kit.path(), 1);
    EXPECT_EQ(result.at("interrupted"), nlohmann::json::array({kit.folder() + ".vorlane-record-a1b2c3"}));
    EXPECT_TRUE(AnyContains(result.at("findings"), "stopped halfway")) << result.dump();
}

// A journal of a trim that has done its first step, as a run leaves it.
void WriteJournal(const TempDir& kit)
{
    JournalPlan plan;
    plan.operation = "trim";
    plan.commitName = ".Copy of updateSite.zip.vorlane-run";
    // Only the first of these steps is marked done below, which is what makes the run unfinished.
    plan.steps = {"backing up", "writing"};
    for (const char* name : {"updateSite.zip", "Copy of updateSite.zip"}) {
        Result<JournalName> now = NameNow(kit.folder(), name);
        ASSERT_TRUE(now.ok()) << now.message();
        plan.names.push_back(*now);
    }
    // The journal object ends with this function, but what it wrote must stay in the kit, as the
    // tests rely on finding it.
    Result<KitJournal> journal = KitJournal::Begin(kit.folder(), plan);
    ASSERT_TRUE(journal.ok()) << journal.message();
    ASSERT_TRUE(journal->Done("backing up").ok());
}

TEST(Check, ARunThatItsJournalRecordsAsUnfinishedIsAFinding)
{
    TempDir kit;
    MakeKit(kit.path(), Entries());
    // A run that died after its first step: its journal stays.
    WriteJournal(kit);
    const auto snapshot = FolderSnapshot(kit.path());
    const nlohmann::json result = CheckJson(kit.path(), 1);
    EXPECT_TRUE(AnyContains(result.at("findings"), "a trim was stopped halfway")) << result.dump();
    // The journal is told as a finding and not as a leftover file, so this list stays empty.
    EXPECT_EQ(result.at("interrupted"), nlohmann::json::array());
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot) << "check finished or undid the run";
}

// The kit's entries compressed with bzip2, with a byte of the data of those
// numbered in damaged (from 1) changed.
std::string ArchiveDamagedAt(const std::vector<std::size_t>& damaged)
{
    // bzip2 turns even tiny contents into more than 20 bytes, so the changed byte is inside the
    // data also for site.xml, whose 7 bytes would be too few if stored plainly.
    std::vector<RawEntry> entries = Entries();
    for (RawEntry& entry : entries)
        entry.CompressedBy(12);
    std::string bytes = BuildZip(entries);
    // Offsets of the local headers in entry order, found by their signature.
    std::vector<std::size_t> local;
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4))
        local.push_back(at);
    // A local header has 30 fixed bytes, then the name, then the data when there is no extra
    // field. For entry 4, site.xml with a name of 8 bytes, the changed byte is at local[3] + 30 +
    // 8 + 20 = local[3] + 58.
    for (const std::size_t entry : damaged)
        bytes[local[entry - 1] + 30 + entries[entry - 1].name.size() + 20] ^= 0x5a;
    return bytes;
}

// The kit's entries and, after them, entries that no library reads.
std::string ArchiveWithUnreadable(std::size_t count)
{
    std::vector<RawEntry> entries = Entries();
    entries.push_back(RawEntry::File("plugins/org.demo.old_1.0.jar", "old").PackedAs(9, "\x01\x02\x03"));
    entries.push_back(
        RawEntry::File("plugins/org.demo.secret_1.0.jar", "secret").PackedAs(8, "0123456789ab").WithFlags(1));
    // Keeps the four sound entries and the first count of the two added: 1 leaves the Deflate64
    // entry, 2 also the encrypted one. A count above 2 would append default entries.
    entries.resize(4 + count);
    return BuildZip(entries);
}

void TrimHelp(const TempDir& kit)
{
    const ProgramRun trim = RunCli({"trim", kit.folder(), "x.help", "--yes"});
    ASSERT_EQ(trim.exitStatus, 0) << trim.err;
}

// What follows this prefix in a finding is compared with restore's own words. It must stay above
// kTroubles, which copies it: within one file such objects are initialised in the order of their
// definitions.
const std::string kRestoreRefuses = "restore would refuse the most recent run record: ";

struct Trouble {
    const char* description;
    // The lock belongs to the caller, so that a case can leave it held while check runs.
    std::function<void(const TempDir& kit, std::optional<Result<KitLock>>& lock)> make;
    int exitStatus;
    std::vector<std::string> findings; // the findings, in order, each holding its text
    // Includes the damaged entries but not the unverified ones: with one of four damaged it is
    // still 4.
    std::uint64_t entriesChecked;
    std::uint64_t entriesDamaged;
    std::vector<std::pair<std::string, std::string>> unverified; // name and reason
    std::vector<std::string> textLines;                          // lines of the text report, its last one last
};

const Trouble kTroubles[] = {
    {"a sound kit",
     [](const TempDir&, auto&) {},
     0,
     {},
     4,
     0,
     {},
     {"Archive: 4 entries, 4 checked against their CRC-32 and sizes", "All is well."}},
    {"one damaged entry",
     [](const TempDir& kit, auto&) { WriteFile(kit.path() / "updateSite.zip", ArchiveDamagedAt({2})); },
     1,
     {"updateSite.zip: entry 2 (" + kCharts + ") is damaged: "},
     4,
     1,
     {},
     {"Archive: 4 entries, 4 checked against their CRC-32 and sizes, 1 damaged", "1 finding:"}},
    {"three damaged entries",
     [](const TempDir& kit, auto&) {
         // Damage in the first entry must not end the check: entries 2 and 4 are still reported,
         // in archive order, and entry 3 still counts as checked.
         WriteFile(kit.path() / "updateSite.zip", ArchiveDamagedAt({1, 2, 4}));
     },
     1,
     {"entry 1 (features/org.demo.charts.feature_1.0.jar) is damaged: ", "entry 2 (" + kCharts + ") is damaged: ",
      "entry 4 (site.xml) is damaged: "},
     4,
     3,
     {},
     {"Archive: 4 entries, 4 checked against their CRC-32 and sizes, 3 damaged", "3 findings:"}},
    {"an archive whose directory cannot be read",
     [](const TempDir& kit, auto&) { WriteFile(kit.path() / "updateSite.zip", "not a zip archive at all"); },
     1,
     {"updateSite.zip: "},
     0,
     0,
     {},
     {"Archive: not read (see the findings)", "1 finding:"}},
    {"a run holding the kit's lock, with its journal and a file of its own",
     [](const TempDir& kit, auto& lock) {
         // Without the lock, the journal and the leftover file would tell of a stopped run. With
         // it held they belong to a live run, so a single finding is expected.
         WriteJournal(kit);
         WriteFile(kit.path() / ".vorlane-record-a1b2c3", "half a record");
         lock.emplace(KitLock::TryAcquire(kit.folder()));
         ASSERT_TRUE(lock->ok()) << lock->message();
     },
     1,
     {"a run is working on this kit"},
     4,
     0,
     {},
     {"1 finding:"}},
    {"the manifest edited after a trim",
     [](const TempDir& kit, auto&) {
         TrimHelp(kit);
         // A comment after the root element keeps the XML well formed, so check still reads the
         // kit as usual, but the manifest is no longer the one the trim wrote.
         WriteFile(kit.path() / "deploy/install.xml", ReadFile(kit.path() / "deploy/install.xml") + "<!-- -->\n");
     },
     1,
     {kRestoreRefuses},
     3,
     0,
     {},
     {"1 finding:"}},
    {"the archive replaced after a trim",
     [](const TempDir& kit, auto&) {
         TrimHelp(kit);
         // Puts back the four original entries: all are sound, but the archive is not the one the
         // trim wrote.
         WriteFile(kit.path() / "updateSite.zip", BuildZip(Entries()));
     },
     1,
     {kRestoreRefuses},
     4,
     0,
     {},
     {"1 finding:"}},
    {"one entry that no library reads",
     [](const TempDir& kit, auto&) { WriteFile(kit.path() / "updateSite.zip", ArchiveWithUnreadable(1)); },
     0,
     {},
     4,
     0,
     {{"plugins/org.demo.old_1.0.jar", "Deflate64"}},
     {"Archive: 5 entries, 4 checked against their CRC-32 and sizes, 1 not verified",
      "     plugins/org.demo.old_1.0.jar (Deflate64)",
      "No findings, but the data of 1 entry was not checked (listed above)."}},
    {"entries that no library reads",
     [](const TempDir& kit, auto&) { WriteFile(kit.path() / "updateSite.zip", ArchiveWithUnreadable(2)); },
     0,
     {},
     4,
     0,
     {{"plugins/org.demo.old_1.0.jar", "Deflate64"}, {"plugins/org.demo.secret_1.0.jar", "encrypted"}},
     {"Archive: 6 entries, 4 checked against their CRC-32 and sizes, 2 not verified",
      "     plugins/org.demo.secret_1.0.jar (encrypted)",
      "No findings, but the data of 2 entries was not checked (listed above)."}},
};

// Each kind of trouble is named, with its counts and the exit status; the
// text report tells the same, and ends with "All is well." only when there
// is neither a finding nor an entry left unverified.
TEST(Check, TellsEveryFindingAndWhatItCouldNotVerify)
{
    for (const Trouble& c : kTroubles) {
        SCOPED_TRACE(c.description);
        TempDir kit;
        MakeKit(kit.path(), Entries());
        // Declared after the kit and so destroyed before it: the lock goes before the folder does.
        std::optional<Result<KitLock>> lock;
        c.make(kit, lock);
        const auto snapshot = FolderSnapshot(kit.path());

        const nlohmann::json result = CheckJson(kit.path(), c.exitStatus);
        EXPECT_EQ(result.at("ok"), c.findings.empty());
        const auto& findings = result.at("findings");
        ASSERT_EQ(findings.size(), c.findings.size()) << findings.dump(1);
        for (std::size_t i = 0; i < c.findings.size(); ++i)
            EXPECT_NE(findings[i].get<std::string>().find(c.findings[i]), std::string::npos) << findings[i];
        EXPECT_EQ(result.at("entriesChecked"), c.entriesChecked);
        EXPECT_EQ(result.at("entriesDamaged"), c.entriesDamaged);
        // Each entry is either checked or unverified, so one unreadable entry gives 4 + 1 = 5. An
        // archive whose directory cannot be read counts 0.
        EXPECT_EQ(result.at("entryCount"), c.entriesChecked + c.unverified.size());
        nlohmann::json unverified = nlohmann::json::array();
        nlohmann::json labels = nlohmann::json::array();
        for (const auto& [name, reason] : c.unverified) {
            unverified.push_back({{"name", name}, {"reason", reason}});
            labels.push_back(name + " (" + reason + ")");
        }
        EXPECT_EQ(result.at("unverified"), unverified);
        EXPECT_EQ(result.at("recordsOnly"), labels);
        EXPECT_EQ(result.at("interrupted"), nlohmann::json::array()) << "nothing here is a dead run's";
        for (const std::string finding : findings)
            if (finding.starts_with(kRestoreRefuses)) {
                // The reason is restore's own.
                const ProgramRun restore = RunCli({"restore", kit.folder(), "--dry-run"});
                EXPECT_EQ(restore.exitStatus, 2);
                // The leading newline demands that the message starts a line and that other output
                // comes before it.
                EXPECT_NE(restore.err.find("\nvorlane-cli: cannot restore: " + finding.substr(kRestoreRefuses.size())),
                          std::string::npos)
                    << restore.err;
            }

        const ProgramRun text = RunCli({"check", kit.folder()});
        EXPECT_EQ(text.exitStatus, c.exitStatus) << text.err;
        // Lines are compared whole, so the sound kit's archive line cannot match one that goes on
        // with a damaged count.
        const std::vector<std::string> lines = LinesOf(text.out);
        for (const std::string& line : c.textLines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << text.out;
        if (c.findings.empty()) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), c.textLines.back());
        }
        EXPECT_EQ(FolderSnapshot(kit.path()), snapshot) << "the check changed the kit";
    }
}

// A check while a trim works on the kit (held inside its zip): what the run
// has made so far is its own, not what a dead run left.
TEST(Check, DuringATrimSaysARunIsWorkingNotThatOneWasStopped)
{
    TempDir kit;
    MakeKit(kit.path(), Entries());
    HeldTool held("zip");
    // PATH is changed only while the trim is started: the child gets its environment at that
    // moment and finds the held zip first. After the reset, later runs see the usual PATH.
    std::optional<EnvGuard> path;
    path.emplace("PATH", (held.folder.path().string() + ":" + std::getenv("PATH")).c_str());
    StartedCli trim({"trim", kit.folder(), "x.help", "--yes", "--engine", "tools"}, held.folder.path());
    path.reset();
    // Without this wait, check could run before the trim has begun its work on the kit.
    ASSERT_TRUE(held.WaitUntilReached(trim)) << trim.Finish().err;

    const nlohmann::json during = CheckJson(kit.path(), 1);
    // Must come before Finish, which reads until the trim ends, and the trim cannot end while its
    // zip is held.
    held.ReleaseIt();
    EXPECT_TRUE(AnyContains(during.at("findings"), "a run is working on this kit")) << during.dump(1);
    EXPECT_FALSE(AnyContains(during.at("findings"), "stopped halfway")) << during.dump(1);
    EXPECT_EQ(during.at("interrupted"), nlohmann::json::array());

    const ProgramRun done = trim.Finish();
    ASSERT_EQ(done.exitStatus, 0) << done.err;
    const nlohmann::json after = CheckJson(kit.path(), 0);
    EXPECT_EQ(after.at("findings"), nlohmann::json::array());
}

TEST(Check, NoKitIsBadInput)
{
    TempDir dir;
    const ProgramRun run = RunCli({"check", (dir.path() / "nothing").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
}

// "./plugins/x" is "plugins/x": plan, both engines and their counts agree.
TEST(DotSlashNames, ArePlannedAndRemovedByBothEnginesAlike)
{
    for (const char* engine : {"direct", "tools"}) {
        SCOPED_TRACE(engine);
        TempDir kit;
        MakeKit(kit.path(), Entries("./"));
        const ProgramRun plan = RunCli({"plan", kit.folder(), "x.charts", "--json"});
        ASSERT_EQ(plan.exitStatus, 0) << plan.err;
        // plan repeats the names as the archive spells them, prefix included, though the manifest
        // knows no prefix.
        EXPECT_EQ(nlohmann::json::parse(plan.out).at("entries"),
                  nlohmann::json::array({"./features/org.demo.charts.feature_1.0.jar", "./" + kCharts}));
        const ProgramRun trim = RunCli({"trim", kit.folder(), "x.charts", "--yes", "--json", "--engine", engine});
        ASSERT_EQ(trim.exitStatus, 0) << trim.err;
        EXPECT_EQ(nlohmann::json::parse(trim.out).at("entryCount"), 2);
        std::vector<std::string> left;
        for (const std::string& name : UnzipListing(kit.path() / "updateSite.zip"))
            if (name.find("charts") != std::string::npos)
                left.push_back(name);
        // The streamed message is evaluated only on failure, so front is not called on an empty
        // vector.
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

} // namespace
} // namespace vorlane::test
