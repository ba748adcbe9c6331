#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "operation/kit_journal.h"
#include "support/temp_dir.h"
#include "support/zip_facts.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

const std::string kCharts = "plugins/org.demo.charts_1.0.jar";

std::string Manifest()
{
    return ManifestXml({
        Feature("x.charts", "Charts").Requires("org.demo.charts.feature").Requires("org.demo.charts"),
        Feature("x.help", "Help").Requires("org.demo.help.feature"),
    });
}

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

// The charts plug-in with one byte of its deflated data changed.
std::string DamagedArchive()
{
    std::string bytes = BuildZip(Entries());
    bytes[bytes.find(kCharts) + kCharts.size() + 20] ^= 0x5a;
    return bytes;
}

nlohmann::json CheckJson(const fs::path& kit, int expectedStatus)
{
    const ProgramRun run = RunCli({"check", kit.string(), "--json"});
    EXPECT_EQ(run.exitStatus, expectedStatus) << run.out << run.err;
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
    const nlohmann::json result = CheckJson(kit.path(), 0);
    EXPECT_EQ(result.at("archiveBackups"), nlohmann::json::array({kit.folder() + "Copy of updateSite.zip"}));
    EXPECT_EQ(result.at("manifestBackups"), nlohmann::json::array({kit.folder() + "deploy/Copy of install.xml"}));
    EXPECT_EQ(result.at("runRecords").size(), 1u);
    EXPECT_EQ(result.at("entryCount"), 3);
}

TEST(Check, ARunRecordWhoseBackupsAreGoneIsAFinding)
{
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
    TempDir kit;
    MakeKit(kit.path(), Entries());
    WriteFile(kit.path() / "updateSite.zip", DamagedArchive());
    const auto snapshot = FolderSnapshot(kit.path());

    const nlohmann::json result = CheckJson(kit.path(), 1);
    EXPECT_TRUE(AnyContains(result.at("findings"), "entry 2 (" + kCharts + ") is damaged")) << result.dump();

    const ProgramRun trim = RunCli({"trim", kit.folder(), "x.help", "--yes"});
    EXPECT_EQ(trim.exitStatus, 1);
    EXPECT_NE(trim.err.find("entry 2 (" + kCharts + ") is damaged"), std::string::npos) << trim.err;
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot) << "the failed run changed the kit";

    // Unchecked, the damaged entry is carried over as it is.
    const ProgramRun unchecked = RunCli({"trim", kit.folder(), "x.help", "--yes", "--no-verify"});
    EXPECT_EQ(unchecked.exitStatus, 0) << unchecked.err;
}

TEST(Check, AnInstallfeatureWhoseFilesWereRemovedByHandIsAFinding)
{
    TempDir kit;
    std::vector<RawEntry> entries = Entries();
    entries.erase(entries.begin() + 2); // the help feature's jar
    MakeKit(kit.path(), entries);
    const nlohmann::json result = CheckJson(kit.path(), 1);
    EXPECT_EQ(result.at("findings"),
              nlohmann::json::array(
                  {"installfeature x.help: its requirement org.demo.help.feature has no files in the archive"}));
}

TEST(Check, WhatAnInterruptedRunLeftIsAFinding)
{
    TempDir kit;
    MakeKit(kit.path(), Entries());
    WriteFile(kit.path() / ".vorlane-record-a1b2c3", "half a record");
    const nlohmann::json result = CheckJson(kit.path(), 1);
    EXPECT_EQ(result.at("interrupted"), nlohmann::json::array({kit.folder() + ".vorlane-record-a1b2c3"}));
    EXPECT_TRUE(AnyContains(result.at("findings"), "stopped halfway")) << result.dump();
}

TEST(Check, ARunThatItsJournalRecordsAsUnfinishedIsAFinding)
{
    TempDir kit;
    MakeKit(kit.path(), Entries());
    JournalPlan plan;
    plan.operation = "trim";
    plan.commitName = ".Copy of updateSite.zip.vorlane-run";
    plan.steps = {"backing up", "writing"};
    for (const char* name : {"updateSite.zip", "Copy of updateSite.zip"}) {
        Result<JournalName> now = NameNow(kit.folder(), name);
        ASSERT_TRUE(now.ok()) << now.message();
        plan.names.push_back(*now);
    }
    // A run that died after its first step: its journal stays.
    Result<KitJournal> journal = KitJournal::Begin(kit.folder(), plan);
    ASSERT_TRUE(journal.ok()) << journal.message();
    ASSERT_TRUE(journal->Done("backing up").ok());
    const auto snapshot = FolderSnapshot(kit.path());
    const nlohmann::json result = CheckJson(kit.path(), 1);
    EXPECT_TRUE(AnyContains(result.at("findings"), "a trim was stopped halfway")) << result.dump();
    EXPECT_EQ(result.at("interrupted"), nlohmann::json::array());
    EXPECT_EQ(FolderSnapshot(kit.path()), snapshot) << "check finished or undid the run";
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
        EXPECT_EQ(nlohmann::json::parse(plan.out).at("entries"),
                  nlohmann::json::array({"./features/org.demo.charts.feature_1.0.jar", "./" + kCharts}));
        const ProgramRun trim = RunCli({"trim", kit.folder(), "x.charts", "--yes", "--json", "--engine", engine});
        ASSERT_EQ(trim.exitStatus, 0) << trim.err;
        EXPECT_EQ(nlohmann::json::parse(trim.out).at("entryCount"), 2);
        std::vector<std::string> left;
        for (const std::string& name : UnzipListing(kit.path() / "updateSite.zip"))
            if (name.find("charts") != std::string::npos)
                left.push_back(name);
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

} // namespace
} // namespace vorlane::test
