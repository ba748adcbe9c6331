// trim --output: the trimmed kit goes into a new folder, whole, and the kit
// stays as it is; refused folders change nothing.
#include "cli/cli_process.h"
#include "cli/json_vocabulary.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Opt.Shared and Keep.C require the same feature, so removing Opt.Shared alone takes nothing out
// of the archive. One of the cases below relies on this.
std::string Manifest()
{
    return ManifestXml({
        Feature("Opt.A", "Alpha").Requires("com.alpha.tool.feature"),
        Feature("Opt.B", "Beta").Requires("net.beta.core.feature"),
        Feature("Opt.Shared", "Shared").Requires("org.keep.base.feature"),
        Feature("Keep.C", "Gamma").Requires("org.keep.base.feature"),
    });
}

// The two plugins that can go have different sizes, 3000 and 2000 bytes, so a comparison by entry
// size can tell them apart.
ArchiveEntries Site()
{
    return {{"features/com.alpha.tool.feature_1.jar", "feature a"},
            {"plugins/com.alpha.tool_1.jar", std::string(3000, 'a')},
            {"features/net.beta.core.feature_1.jar", "feature b"},
            {"plugins/net.beta.core_1.jar", std::string(2000, 'b')},
            {"plugins/org.keep.base_1.jar", "kept"},
            {"site.xml", "<site/>"}};
}

// What runs leave in a kit: backups, run records.
bool IsRunFile(const std::string& relative)
{
    // Only the last part of the path counts, so a backup in a subfolder, such as "deploy/Copy of
    // install.xml", is recognised too.
    const std::string name = fs::path(relative).filename().string();
    return name.starts_with("Copy of ") || name.ends_with(".vorlane-run");
}

// A kit with more than the archive and the manifest, and the backups and
// record of an earlier run.
void MakeKit(const fs::path& kit)
{
    WriteKit(kit, Manifest(), Site(), "a.name=Alpha\n");
    WriteFile(kit / "setup" / "install.sh", "#!/bin/sh\n");
    ::chmod((kit / "setup" / "install.sh").c_str(), 0755);
    WriteFile(kit / "setup" / "jre" / "lib" / "rt.jar", std::string(5000, 'j'));
    WriteFile(kit / ".hidden", "dot file\n");
    WriteFile(kit / "README", "read me\n");
    ::chmod((kit / "README").c_str(), 0444);
    // Both links are relative and resolve from the folder that holds them: jre leads to setup/jre,
    // and deploy/README.link to README one level up. They therefore still work when the whole tree
    // is copied elsewhere.
    fs::create_directory_symlink("setup/jre", kit / "jre");
    fs::create_symlink("../README", kit / "deploy" / "README.link");
    // A copy that only went from file to file would lose this folder.
    fs::create_directories(kit / "empty");
    // This run takes Opt.B out, so the tests start with Opt.A, Opt.Shared and Keep.C.
    const ProgramRun earlier = RunCli({"trim", kit.string(), "Opt.B", "--yes", "-q"});
    ASSERT_EQ(earlier.exitStatus, 0) << earlier.err;
}

// The word SELECTION in a choice stands for the selection file, whose path is known only once the
// test has its temporary folder.
struct OutputCase {
    const char* description;
    std::vector<std::string> choice; // how the ids are chosen, after the kit
    bool archiveBytesEqual;          // the tools engine's zip stores the time it packed at

    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.description; }
};

class TrimIntoFolder : public ::testing::TestWithParam<OutputCase> {};

TEST_P(TrimIntoFolder, MakesWhatATrimInPlaceMakesWithoutBackupsAndLeavesTheKitAsItIs)
{
    const OutputCase& c = GetParam();
    TempDir temp;
    const fs::path kit = temp.path() / "kit";
    MakeKit(kit);
    WriteFile(temp.path() / "selection.txt", "Opt.A  # alpha\n");
    const fs::path copy = temp.path() / "copy";
    // The copy is made before any trim and keeps modes, times and links, so both runs start from
    // the same kit. The trim in place then serves as the reference for the new folder.
    ASSERT_EQ(RunProgram({"/bin/cp", "-a", kit.string(), copy.string()}).exitStatus, 0);
    const auto kitBefore = SnapshotTree(kit);

    std::vector<std::string> args{"trim", kit.string()};
    args.insert(args.end(), c.choice.begin(), c.choice.end());
    std::vector<std::string> inPlace{"trim", copy.string()};
    inPlace.insert(inPlace.end(), c.choice.begin(), c.choice.end());
    // Goes through pointers so that the replacement changes both argument lists themselves and not
    // copies of them.
    for (std::vector<std::string>* command : {&args, &inPlace})
        for (std::string& arg : *command)
            if (arg == "SELECTION")
                arg = (temp.path() / "selection.txt").string();
    args.insert(args.end(), {"--output", (temp.path() / "out").string(), "--yes", "--json"});
    inPlace.insert(inPlace.end(), {"--yes", "-q"});

    const ProgramRun run = RunCli(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const ProgramRun reference = RunCli(inPlace);
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;

    EXPECT_EQ(SnapshotTree(kit), kitBefore);
    auto expected = SnapshotTree(copy);
    // The reference still has the backups and records of both its runs. The new folder's snapshot
    // is not filtered, so a single such file carried over makes the comparison fail.
    std::erase_if(expected, [](const auto& item) { return IsRunFile(item.first); });
    auto made = SnapshotTree(temp.path() / "out");
    // When the bytes may differ, the archives are compared by entry sizes and then dropped from
    // both snapshots, so that everything else must still match exactly.
    if (!c.archiveBytesEqual) {
        EXPECT_EQ(EntrySizes(temp.path() / "out" / "updateSite.zip"), EntrySizes(copy / "updateSite.zip"));
        expected.erase("updateSite.zip");
        made.erase("updateSite.zip");
    }
    EXPECT_EQ(made, expected);
    // Beside the kit and the new folder nothing is left.
    for (const auto& entry : fs::directory_iterator(temp.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".vorlane")) << entry.path();

    const nlohmann::ordered_json result = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(ShapeDifference(result, DocumentedExample("trim-output")), "") << run.out;
    EXPECT_EQ(result.at("output"), (temp.path() / "out").string());
    EXPECT_FALSE(result.contains("archiveBackup"));
    EXPECT_FALSE(result.contains("manifestBackup"));
}

// Every choice except Opt.Shared comes down to removing Opt.A. Keeping Keep.C and Opt.Shared does
// so because MakeKit has already removed Opt.B.
INSTANTIATE_TEST_SUITE_P(
    Choices, TrimIntoFolder,
    ::testing::Values(OutputCase{"a typed id", {"Opt.A"}, true},
                      OutputCase{"a typed id with the tools engine", {"Opt.A", "--engine", "tools"}, false},
                      OutputCase{"a pattern", {"--match", "Opt.[A]"}, true},
                      OutputCase{"a selection file", {"--ids-from", "SELECTION"}, true},
                      OutputCase{"the ones to keep", {"--keep", "Keep.C", "Opt.Shared"}, true},
                      OutputCase{"nothing leaves the archive", {"Opt.Shared"}, true},
                      OutputCase{"an unknown id skipped", {"Opt.A", "Gone.X", "--skip-unknown"}, true}),
    DescribedCase());

struct RefusedCase {
    const char* description;
    std::string output;   // relative to the test's folder; "KIT/..." inside the kit
    std::string existing; // "" nothing there, "file", "folder with a file", "link"
    std::string messagePart;

    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.description; }
};

class RefusedOutput : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOutput, ExitsWithTwoAndChangesNothing)
{
    const RefusedCase& c = GetParam();
    TempDir temp;
    const fs::path kit = temp.path() / "kit";
    MakeKit(kit);
    // "KIT/out" becomes the folder out inside the kit. "KIT/" leaves an empty rest, which gives
    // the kit's own path with a slash at the end.
    const fs::path output = c.output.starts_with("KIT/") ? kit / c.output.substr(4) : temp.path() / c.output;
    if (c.existing == "file")
        WriteFile(output, "mine\n");
    else if (c.existing == "folder with a file")
        WriteFile(output / "mine.txt", "mine\n");
    else if (c.existing == "link")
        fs::create_directory_symlink(temp.path() / "elsewhere", output);
    // The link above may be made before its target exists. The target has to be there before the
    // snapshot, so that the case shows a link to a real, empty folder.
    fs::create_directories(temp.path() / "elsewhere");
    // Covers the whole temporary folder, so a change to the kit, to the output or beside them is
    // noticed.
    const auto before = SnapshotTree(temp.path());

    // A dry run must refuse the same folders as a real one, with the message on stderr and the
    // error code as JSON on stdout.
    for (const bool dryRun : {true, false}) {
        std::vector<std::string> args{"trim", kit.string(), "Opt.A", "--output", output.string(), "--yes", "--json"};
        if (dryRun)
            args.push_back("--dry-run");
        const ProgramRun run = RunCli(args);
        EXPECT_EQ(run.exitStatus, 2) << run.err;
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out).at("error").at("code"), "output-refused");
        EXPECT_EQ(SnapshotTree(temp.path()), before);
    }
}

// A missing output folder is fine, but a missing parent is refused. The kit itself is reported as
// not empty, not as inside the kit.
INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedOutput,
    ::testing::Values(RefusedCase{"a folder that is not empty", "out", "folder with a file", "is not empty"},
                      RefusedCase{"a file", "out", "file", "is not a folder"},
                      RefusedCase{"a link to an empty folder", "out", "link", "is not a folder"},
                      RefusedCase{"a folder whose parent is missing", "missing/out", "", "No such file"},
                      RefusedCase{"a folder inside the kit", "KIT/out", "", "inside the kit"},
                      RefusedCase{"the kit itself", "KIT/", "", "is not empty"}),
    DescribedCase());

TEST(TrimIntoFolderEdges, AnEmptyFolderIsTakenAndADryRunMakesNothing)
{
    TempDir temp;
    const fs::path kit = temp.path() / "kit";
    MakeKit(kit);
    const fs::path output = temp.path() / "out";

    const ProgramRun dry = RunCli({"trim", kit.string(), "Opt.A", "--output", output.string(), "--dry-run", "--json"});
    ASSERT_EQ(dry.exitStatus, 0) << dry.err;
    const nlohmann::json planned = nlohmann::json::parse(dry.out);
    EXPECT_EQ(planned.at("output"), output.string());
    EXPECT_FALSE(planned.contains("archiveBackup"));
    EXPECT_FALSE(fs::exists(output));

    fs::create_directory(output);
    // The slash at the end is accepted, and the message names the folder without it.
    const ProgramRun run = RunCli({"trim", kit.string(), "Opt.A", "--output", output.string() + "/", "--yes"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Trimmed kit written to " + output.string() + "\n");
    EXPECT_TRUE(fs::exists(output / "updateSite.zip"));
    EXPECT_TRUE(fs::exists(output / "deploy" / "install.xml"));
}

// Permission bits hold for an ordinary user only: the kit is read-only for
// the run, and its read-only folders come over as they are.
TEST(TrimIntoFolderEdges, AReadOnlyKitGivesAWholeNewFolderWithItsModes)
{
    TempDir temp;
    const fs::path kit = temp.path() / "kit";
    MakeKit(kit);
    const fs::path output = temp.path() / "out";
    std::vector<fs::path> entries;
    // Paths are collected first and modes changed afterwards, so the walk is over before
    // permissions change. Links are skipped because chmod would act on their targets. The walk
    // does not yield the kit folder itself, so it is added by hand.
    for (const auto& entry : fs::recursive_directory_iterator(kit))
        if (!entry.is_symlink())
            entries.push_back(entry.path());
    entries.push_back(kit);
    for (const fs::path& entry : entries)
        ::chmod(entry.c_str(), fs::is_directory(entry) ? 0555 : 0444);
    const auto before = SnapshotTree(kit);

    // The work hands its outcome back as a value, and the ASSERT after it reports the error text.
    const WorkResult run = RunUnprivileged({temp.path()}, [&] {
        const ProgramRun trimmed = RunCli({"trim", kit.string(), "Opt.A", "--output", output.string(), "--yes"});
        return WorkResult(trimmed.exitStatus == 0, trimmed.err);
    });
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(SnapshotTree(kit), before);
    const auto made = SnapshotTree(output);
    // The trim writes a changed install.xml into deploy, yet deploy must end up read-only. An
    // ordinary user cannot create files in a 0555 folder, so that mode can only be set once the
    // contents are in place.
    for (const char* folder : {"deploy", "setup/jre/lib"})
        EXPECT_EQ(PermissionsOf(output / folder), fs::perms(0555)) << folder;
    struct stat info {};
    ASSERT_EQ(::stat(output.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission and special bits. The new top
    // folder must have the mode of the kit folder.
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    // Shows that the removal really took place, since a plain copy of the kit would pass the mode
    // checks as well.
    EXPECT_NE(made.at("deploy/install.xml"), before.at("deploy/install.xml"));
}

} // namespace
} // namespace vorlane::test
