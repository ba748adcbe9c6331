/*
 * Trims equal copies of a kit with the tools engine and the direct engine and compares the
 * results. Kits are packed by the zip tool in several archive layouts, plan says which entries
 * should go, and ExpectEnginesAgree holds both engines to the same files and the direct one also
 * to unchanged bytes and order. One kit exceeds 65535 entries. The last test builds an archive by
 * hand with names and links that point outside the kit, and runs the direct engine alone on it.
 */
#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"
#include "support/zip_facts.h"
#include "support/zip_writer.h"
#include "sys/strings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <set>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The render feature is required by x.charts and by x.reports. The tests trim x.charts alone, so
// they meet a requirement that an installfeature which stays still has.
std::string Manifest()
{
    return ManifestXml({
        Feature("x.core", "Core").Requires("org.demo.core.feature"),
        Feature("x.charts", "Charts").Requires("org.demo.charts.feature").Requires("org.demo.render.feature"),
        Feature("x.reports", "Reports").Requires("org.demo.reports.feature").Requires("org.demo.render.feature"),
    });
}

std::string Text(int lines, const std::string& word)
{
    std::string text;
    // The number repeats after 13 lines, which gives deflate long matches, while the word keeps
    // the files of different features apart.
    for (int i = 0; i < lines; ++i)
        text += word + " " + std::to_string(i % 13) + " of a line that deflate shrinks\n";
    return text;
}

// An update site with what kits hold and what trips the tools: a shared
// requirement, letter case, an unpacked plug-in folder, a dot folder, links,
// UTF-8 and Latin-1 name bytes, .jar files that zip stores, a file named "-"
// (zip's name for standard input).
void WriteSiteTree(const fs::path& site)
{
    WriteFile(site / "site.xml", "<site/>\n");
    // Packing and trimming must treat this as a file name. A tool given a bare "-" would read its
    // standard input, which is /dev/null here.
    WriteFile(site / "-", "a file named like standard input\n");
    for (const char* feature : {"core", "charts", "render", "reports"})
        WriteFile(site / "features" / (std::string("org.demo.") + feature + ".feature_1.0.jar"), Text(50, feature));
    WriteFile(site / "plugins/org.demo.charts_1.0.jar", Text(80, "charts"));
    // Differs from the org.demo.charts prefix in letter case alone, so the engines have to agree
    // on how they compare names.
    WriteFile(site / "plugins/ORG.Demo.Charts.nl_1.0.jar", Text(5, "nl"));
    WriteFile(site / "plugins/org.demo.render_1.0.jar", Text(40, "render"));
    // With the two files after it, this makes a plug-in that is a folder: a nested file and a dot
    // file below a selected name.
    WriteFile(site / "plugins/org.demo.charts_2.0/plugin.xml", Text(30, "unpacked"));
    WriteFile(site / "plugins/org.demo.charts_2.0/lib/x.class", Text(60, "class"));
    WriteFile(site / "plugins/org.demo.charts_2.0/.options", "debug=false\n");
    WriteFile(site / "plugins/.cache/org.demo.charts.jar", "inside a dot folder: kept\n");
    WriteFile(site / "plugins/caf\xc3\xa9/org.demo.charts.txt", "under a UTF-8 folder name\n");
    // The byte E9 is not valid UTF-8 in this position, so the name cannot pass through a decoder
    // and come back unchanged. The file system must accept raw bytes as names.
    WriteFile(site / "plugins/org.demo.charts-\xe9t\xe9.txt", "Latin-1 name bytes\n");
    WriteFile(site / "plugins/na\xefve.txt", "Latin-1, kept\n");
    // Leaves a folder entry and no file in the archive. FileEntries skips such entries, so the
    // engines may treat them differently.
    fs::create_directories(site / "plugins/empty");
    // One link has a name that the trim selects and the other does not. Pack's -y stores them as
    // links; without it zip would store the files they point to.
    fs::create_symlink("org.demo.charts_1.0.jar", site / "plugins/org.demo.charts.link");
    fs::create_symlink("org.demo.render_1.0.jar", site / "plugins/render.link");
}

// Throws instead of using an assertion, which would leave this function alone and let the set-up
// go on with a broken kit. GoogleTest reports the exception as a failure of the test.
void Run(const std::vector<std::string>& argv)
{
    const ProgramRun run = RunProgram(argv);
    if (run.exitStatus != 0)
        throw std::runtime_error(argv[0] + " failed: " + run.err);
}

// Packs site into archive with the zip tool: "-" streams it to standard output.
void Pack(const fs::path& site, const fs::path& archive, const std::vector<std::string>& options, bool streamed)
{
    // The shell is needed for cd and the redirection. site and archive arrive as $1 and $2, not as
    // script text, so they need no quoting; after shift 2, "$@" is the extra zip options. archive
    // has to be an absolute path because the shell has moved into site before it is opened.
    std::vector<std::string> argv = {
        "/bin/sh",
        "-c",
        streamed ? "cd \"$1\" && out=\"$2\" && shift 2 && zip -q -r -y -n .jar \"$@\" - . > \"$out\""
                 : "cd \"$1\" && out=\"$2\" && shift 2 && zip -q -r -y -n .jar \"$@\" \"$out\" .",
        "sh",
        site.string(),
        archive.string()};
    // Must come after the two paths, as the script takes whatever follows them for options.
    argv.insert(argv.end(), options.begin(), options.end());
    Run(argv);
}

struct KitShape {
    const char* description;
    std::vector<std::string> zipOptions;
    bool streamed = false;
    std::string comment; // set afterwards with zip -z
};

const KitShape kKitShapes[] = {
    {"deflated and stored entries, links, folder entries and name bytes", {}, false, {}},
    {"data descriptors", {"-fd"}, false, {}},
    {"streamed to a pipe", {}, true, {}},
    {"ZIP64 fields in every record", {"-fz"}, false, {}},
    {"an archive comment", {}, false, "kit 4.2, built for the desktops"},
};

// Builds the site beside the kit, packs it and removes it again, so the parent folder must not
// hold a "site" of its own.
void MakeKit(const fs::path& kit, const KitShape& shape)
{
    const fs::path site = kit.parent_path() / "site";
    WriteSiteTree(site);
    fs::create_directories(kit / "deploy");
    WriteFile(kit / "deploy" / "install.xml", Manifest());
    Pack(site, kit / "updateSite.zip", shape.zipOptions, shape.streamed);
    // zip -z reads the comment from standard input. RunProgram connects that to /dev/null, so the
    // text is piped in by a shell.
    if (!shape.comment.empty())
        Run({"/bin/sh", "-c", "printf '%s\\n' \"$2\" | zip -q -z \"$1\"", "sh", (kit / "updateSite.zip").string(),
             shape.comment});
    fs::remove_all(site);
}

// A name as plan prints it: UTF-8, each byte sequence that is not UTF-8 shown as U+FFFD.
std::string Shown(const std::string& rawName) { return WideToNarrow(NarrowToWide(rawName)); }

// File entries (names not ending in "/") by name: what the two engines must agree on.
std::map<std::string, EntryFacts> FileEntries(const fs::path& archive)
{
    std::map<std::string, EntryFacts> files;
    // The two fields set to 0 are left out of the comparison, which then covers name, checksum and
    // size. A name that occurs twice counts with its first entry, as emplace does not replace.
    for (const EntryFacts& entry : ReadArchiveFacts(archive).entries)
        if (!entry.name.empty() && entry.name.back() != '/')
            files.emplace(entry.name, EntryFacts{entry.name, entry.crc, entry.size, 0, 0});
    return files;
}

std::vector<std::string> PlannedEntries(const fs::path& kit, const std::vector<std::string>& ids)
{
    std::vector<std::string> args = {"plan", kit.string()};
    args.insert(args.end(), ids.begin(), ids.end());
    args.push_back("--json");
    const ProgramRun run = RunCli(args);
    // A failed plan throws, since an empty list would look like a plan that removes nothing.
    if (run.exitStatus != 0)
        throw std::runtime_error("plan failed: " + run.err);
    return nlohmann::json::parse(run.out).at("entries").get<std::vector<std::string>>();
}

ProgramRun Trim(const fs::path& kit, const std::vector<std::string>& ids, const std::string& engine)
{
    std::vector<std::string> args = {"trim", kit.string()};
    args.insert(args.end(), ids.begin(), ids.end());
    // --yes is needed because nobody can answer a question: standard input is /dev/null.
    args.insert(args.end(), {"--yes", "--engine", engine});
    return RunCli(args);
}

// Runs both engines on copies of one kit and checks that they agree, and
// that direct removed exactly what plan lists and kept every other entry
// byte for byte, in order.
void ExpectEnginesAgree(const fs::path& kit, const std::vector<std::string>& ids, const fs::path& scratch)
{
    const fs::path original = kit / "updateSite.zip";
    const std::vector<std::string> planned = PlannedEntries(kit, ids);
    // With nothing to remove, two engines that do nothing would agree and the comparison would
    // prove little.
    ASSERT_FALSE(planned.empty()) << "the case removes nothing";

    const fs::path toolsKit = scratch / "tools";
    const fs::path directKit = scratch / "direct";
    const fs::path againKit = scratch / "again";
    // Separate copies, because a trim changes its kit. The kit itself stays untouched and is the
    // reference for the checks below.
    for (const fs::path& copy : {toolsKit, directKit, againKit})
        fs::copy(kit, copy, fs::copy_options::recursive);

    const ProgramRun tools = Trim(toolsKit, ids, "tools");
    ASSERT_EQ(tools.exitStatus, 0) << tools.err;
    const ProgramRun direct = Trim(directKit, ids, "direct");
    ASSERT_EQ(direct.exitStatus, 0) << direct.err;
    const fs::path toolsArchive = toolsKit / "updateSite.zip";
    const fs::path directArchive = directKit / "updateSite.zip";

    EXPECT_TRUE(FileEntries(toolsArchive) == FileEntries(directArchive))
        << "the engines kept different files, or the same files with other contents";
    // Beyond agreeing with each other, both archives must pass the test of an independent reader.
    EXPECT_EQ(UnzipTestStatus(toolsArchive), 0);
    EXPECT_EQ(UnzipTestStatus(directArchive), 0);
    EXPECT_EQ(ReadFile(toolsKit / "deploy" / "install.xml"), ReadFile(directKit / "deploy" / "install.xml"));
    EXPECT_TRUE(ReadFile(directKit / "Copy of updateSite.zip") == ReadFile(original));

    // Direct: its archive is the original less some entries, each kept one
    // byte for byte, and the ones it left out are exactly the ones plan lists.
    const ArchiveFacts before = ReadArchiveFacts(original);
    const ArchiveFacts after = ReadArchiveFacts(directArchive);
    // Read in the same order as the entries above, so index i means the same entry in the facts
    // and in the raw records.
    const std::vector<std::string> recordsBefore = RawLocalRecords(original);
    const std::vector<std::string> recordsAfter = RawLocalRecords(directArchive);
    EXPECT_EQ(after.comment, before.comment);
    std::vector<std::string> leftOut;
    std::size_t next = 0;
    // Walks both lists at once. With A B C D before and A C D after, A matches, B differs from C
    // and counts as left out, then C and D match and next ends at 3, the size of the new list. A
    // reordered or added entry never matches, so next stops short of the size.
    for (std::size_t i = 0; i < before.entries.size(); ++i) {
        // The bound matters when the last entries of the original were removed: after is used up
        // before the loop ends.
        if (next < after.entries.size() && after.entries[next] == before.entries[i]) {
            EXPECT_TRUE(recordsAfter[next] == recordsBefore[i]) << "the entry " << before.entries[i].name << " changed";
            ++next;
        } else {
            leftOut.push_back(Shown(before.entries[i].name));
        }
    }
    EXPECT_EQ(next, after.entries.size()) << "direct's archive is not the original less some entries";
    std::sort(leftOut.begin(), leftOut.end());
    std::vector<std::string> listed;
    // Both lists go through Shown, so a Latin-1 name compares equal whether it comes as raw bytes
    // from the archive or as printed by plan. Both are sorted, as plan's order is not under test.
    for (const std::string& entry : planned)
        listed.push_back(Shown(entry));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(leftOut, listed);

    // A third trim from the same start shows that the output depends on the kit alone, not on the
    // time or the folder of the run.
    const ProgramRun again = Trim(againKit, ids, "direct");
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_TRUE(ReadFile(againKit / "updateSite.zip") == ReadFile(directArchive))
        << "two direct runs on the same kit wrote different archives";
}

// A fresh temporary folder for each case; the kit and its trimmed copies have fixed names inside
// it.
class EnginesAgree : public ::testing::TestWithParam<KitShape> {
protected:
    TempDir m_dir;
};

TEST_P(EnginesAgree, OnTheFilesTheyKeep)
{
    const fs::path kit = m_dir.path() / "kit";
    MakeKit(kit, GetParam());
    ExpectEnginesAgree(kit, {"x.charts"}, m_dir.path());
}

INSTANTIATE_TEST_SUITE_P(KitShapes, EnginesAgree, ::testing::ValuesIn(kKitShapes), DescribedCase());

// The end record of a ZIP archive counts entries in 16 bits, so a larger archive needs the ZIP64
// records. 140 folders of 500 files give 70,000 entries before folders are counted.
TEST(EnginesAgreeOnALargeKit, MoreThan65535Entries)
{
    TempDir dir;
    const fs::path kit = dir.path() / "kit";
    const fs::path site = dir.path() / "site";
    for (int folder = 0; folder < 140; ++folder) {
        // Folders 0, 7, 14 and so on, 20 of the 140, are selected. 10,000 files go and 60,000
        // stay, so the count is close to the limit on neither side by chance.
        const std::string name = folder % 7 == 0 ? "org.demo.charts_" : "org.demo.core_";
        const fs::path plugin = site / "plugins" / (name + std::to_string(folder));
        fs::create_directories(plugin);
        for (int file = 0; file < 500; ++file)
            WriteFile(plugin / ("p" + std::to_string(file) + ".class"), std::to_string(folder * 1000 + file));
    }
    WriteFile(site / "features/org.demo.charts.feature_1.0.jar", "charts");
    fs::create_directories(kit / "deploy");
    WriteFile(kit / "deploy" / "install.xml", Manifest());
    Pack(site, kit / "updateSite.zip", {}, false);
    fs::remove_all(site);
    // Guards the point of the test: if the packing ever gave fewer entries, the case would pass
    // without reaching ZIP64.
    ASSERT_GT(ReadArchiveFacts(kit / "updateSite.zip").entries.size(), 65535u);
    ExpectEnginesAgree(kit, {"x.charts"}, dir.path());
}

// Entries that the tools would refuse or change never reach a file system
// with direct: it copies them as bytes.
TEST(DirectEngine, KeepsEntriesThatCouldEscapeTheKitByteForByte)
{
    TempDir dir;
    const fs::path kit = dir.path() / "kit";
    fs::create_directories(kit / "deploy");
    WriteFile(kit / "deploy" / "install.xml", Manifest());
    // The positions matter below: 0 and 7 are selected by x.charts and must go, the others must
    // stay. BuildZip writes the names as given, including the repeated one and the absolute one.
    const std::vector<RawEntry> entries = {
        RawEntry::File("features/org.demo.charts.feature_1.0.jar", "charts"),
        RawEntry::File("../escape.txt", "up"),
        RawEntry::File("/tmp/absolute.txt", "absolute"),
        RawEntry::File("plugins/twice.jar", "first"),
        RawEntry::File("plugins/twice.jar", "second"),
        RawEntry::File("plugins/\xff\xfe-bytes.txt", "not UTF-8"),
        RawEntry::File("plugins/link", "../../../etc/passwd").AsLink(),
        RawEntry::File("plugins/org.demo.charts_1.0.jar", "charts plug-in"),
        RawEntry::File("plugins/org.demo.charts/../../escape2.txt", "under a selected folder, past a dot folder"),
    };
    WriteFile(kit / "updateSite.zip", BuildZip(entries, "comment"));
    const std::string original = ReadFile(kit / "updateSite.zip");
    const std::vector<std::string> recordsBefore = RawLocalRecords(kit / "updateSite.zip");

    const ProgramRun run = Trim(kit, {"x.charts"}, "direct");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The place where "../escape.txt" would land if it were unpacked in the kit folder.
    EXPECT_FALSE(fs::exists(dir.path() / "escape.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "escape2.txt"));
    const ArchiveFacts after = ReadArchiveFacts(kit / "updateSite.zip");
    std::vector<std::string> names;
    for (const EntryFacts& entry : after.entries)
        names.push_back(entry.name);
    // The last one is under a folder ".." that the dot rule leaves alone.
    EXPECT_EQ(names, (std::vector<std::string>{"../escape.txt", "/tmp/absolute.txt", "plugins/twice.jar",
                                               "plugins/twice.jar", "plugins/\xff\xfe-bytes.txt", "plugins/link",
                                               "plugins/org.demo.charts/../../escape2.txt"}));
    // The raw records at all positions but 0 and 7. Comparing them shows that headers and data
    // were carried over unchanged, where names alone would not.
    const std::vector<std::string> kept = {recordsBefore[1], recordsBefore[2], recordsBefore[3], recordsBefore[4],
                                           recordsBefore[5], recordsBefore[6], recordsBefore[8]};
    EXPECT_TRUE(RawLocalRecords(kit / "updateSite.zip") == kept);
    EXPECT_EQ(after.comment, "comment");
    EXPECT_TRUE(ReadFile(kit / "Copy of updateSite.zip") == original);
}

} // namespace
} // namespace vorlane::test
