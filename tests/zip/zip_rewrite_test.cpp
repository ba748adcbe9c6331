/*
 * Tests ReadZipDirectory and Rewrite on archives made in two ways: by the zip tool from a small
 * site tree, and byte by byte through BuildZip. Each row of kShapes builds an intact archive,
 * whose directory is compared with what other readers report, and which is then rewritten once
 * with about half its entries and once with all of them. Each row of kDamages yields bytes with
 * one defect, on which Rewrite must fail with a given message and an empty target. Single tests
 * cover ZIP64 end records, a target on another file system, a stop request and the path handed to
 * the selection callback. Every test works in its own temporary folder, so the fixed file names do
 * not collide.
 */
#include "zip/zip_rewrite.h"

#include "libzip_oracle.h"
#include "rewrite_property.h"
#include "support/temp_dir.h"
#include "support/zip_facts.h"
#include "support/zip_writer.h"
#include "sys/command_runner.h"
#include "sys/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <functional>
#include <numeric>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Throws instead of using an ASSERT macro, because an ASSERT in a helper returns only from that
// helper, and the test would go on with a missing archive.
void Run(const std::vector<std::string>& argv)
{
    const CommandResult result = RunCommand(argv);
    if (!result.Succeeded())
        throw std::runtime_error(argv[0] + " failed: " + result.errorOutput);
}

// A site tree with most of what real kits hold: deflated text, tiny and
// .jar files that zip stores, folder entries, a dot folder, names that differ
// in case only, a link, UTF-8 and Latin-1 name bytes.
void WriteToolSite(const fs::path& site)
{
    std::string text;
    // The lines repeat with a period of 17, so the text is long and compresses well, whereas the
    // one-byte manifest below gains nothing from deflate.
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i % 17) + " of a text that deflate shrinks\n";
    WriteFile(site / "features/org.a.feature_1.0.jar", "PK jar bytes " + text);
    WriteFile(site / "plugins/org.a_1.0/lib/a.class", text);
    WriteFile(site / "plugins/org.a_1.0/META-INF/MANIFEST.MF", "m");
    WriteFile(site / "plugins/Org.A_1.0.jar", text + "upper");
    WriteFile(site / "plugins/.hidden/org.a.txt", text);
    WriteFile(site / "plugins/caf\xc3\xa9.txt", "utf-8 name");
    WriteFile(site / "plugins/caf\xe9.txt", "latin-1 name");
    fs::create_directories(site / "plugins/empty");
    // The target is relative to the link's own folder, so it resolves to
    // plugins/org.a_1.0/lib/a.class. The zip calls pass -y, which stores the link itself and not
    // the file it points to.
    fs::create_symlink("org.a_1.0/lib/a.class", site / "plugins/link.class");
    WriteFile(site / "site.xml", "<site/>");
}

// Runs zip from inside the site so that entry names are relative to it. The archive lies beside
// the site folder, not in it, so zip does not find its own output while walking the tree.
fs::path ToolArchive(const fs::path& dir, const std::vector<std::string>& zipOptions)
{
    const fs::path site = dir / "site";
    WriteToolSite(site);
    const fs::path archive = dir / "tool.zip";
    // The words after the script become $0, $1, $2 and so on: "sh", the site, the archive. After
    // cd, "shift 2" drops site and archive, and "$@" is left with the options, the archive again
    // and ".". With {"-fd"} the shell thus runs zip -q -r -y -n .jar -fd archive . and no path has
    // to be quoted.
    std::vector<std::string> argv = {"/bin/sh", "-c",          "cd \"$1\" && shift 2 && zip -q -r -y -n .jar \"$@\"",
                                     "sh",      site.string(), archive.string()};
    argv.insert(argv.end(), zipOptions.begin(), zipOptions.end());
    argv.push_back(archive.string());
    argv.push_back(".");
    Run(argv);
    return archive;
}

// Giving "-" as the archive name makes zip write to standard output, which the shell sends to the
// file. The redirection comes after cd, but its target is outside the site, so the archive does
// not become an entry of itself.
fs::path StreamedArchive(const fs::path& dir)
{
    const fs::path site = dir / "site";
    WriteToolSite(site);
    const fs::path archive = dir / "streamed.zip";
    Run({"/bin/sh", "-c", "cd \"$1\" && zip -q -r -y - . > \"$2\"", "sh", site.string(), archive.string()});
    return archive;
}

fs::path Crafted(const fs::path& dir, const std::vector<RawEntry>& entries, const std::string& comment = {},
                 bool zip64 = false)
{
    const fs::path archive = dir / "crafted.zip";
    WriteFile(archive, BuildZip(entries, comment, zip64));
    return archive;
}

// Names have to be treated as plain bytes: one is not valid UTF-8, two are equal, and two point
// outside the extraction folder. The equal names get the same answer from any selection by name,
// so both entries are kept or both are left out.
std::vector<RawEntry> UnusualNames()
{
    return {
        RawEntry::File("plugins/"),
        RawEntry::File("plugins/a.jar", "first"),
        RawEntry::File("plugins/a.jar", "second of the same name"),
        RawEntry::File("../outside.txt", "up"),
        RawEntry::File("/etc/absolute.txt", "abs"),
        RawEntry::File("plugins/\xff\xfe.bin", "not utf-8"),
        RawEntry::File("plugins/link", "a.jar").AsLink(),
        RawEntry::File("plugins/with-comment.txt", "c").WithComment("an entry comment"),
    };
}

// A data descriptor has four possible lengths: CRC and two 4-byte sizes make 12 bytes, or 16 with
// the optional signature, and 8-byte sizes make it 20 or 24. The first four entries cover these
// cases, and the last two have no descriptor to skip.
std::vector<RawEntry> Descriptors()
{
    return {
        RawEntry::File("signed.txt", "descriptor with signature").WithDescriptor(),
        RawEntry::File("unsigned.txt", "descriptor without signature").WithDescriptor(false),
        RawEntry::File("wide.txt", "64-bit descriptor").WithDescriptor().WithZip64(),
        RawEntry::File("wide-unsigned.txt", "64-bit, no signature").WithDescriptor(false).WithZip64(),
        RawEntry::File("plain.txt", "no descriptor"),
        RawEntry::File("plain64.txt", "ZIP64 extra fields").WithZip64(),
    };
}

std::vector<RawEntry> ManyEntries()
{
    // 70000 is above 65535, the largest number the 16-bit entry count of the plain end record can
    // hold. The names differ, and the data of each entry is its own number, so a mixed-up record
    // shows in the content.
    std::vector<RawEntry> entries;
    for (int i = 0; i < 70000; ++i)
        entries.push_back(RawEntry::File("plugins/p" + std::to_string(i) + ".class", std::to_string(i)));
    return entries;
}

// One archive form for ZipShapeTest. The label becomes part of the test name, so it may hold only
// letters, digits and underscores. The archive is built by a function and not stored, because it
// has to go into the folder of the test that is running.
struct Shape {
    const char* label;
    std::function<fs::path(const fs::path&)> make;
    bool unzipClean;    // unzip -t passes on it without a warning
    bool sameBytesKept; // written as this reader writes: keeping every entry gives the same bytes
};

// A row with unzipClean false is still tested with unzip, but its status is only compared with
// that of the source archive. A row with sameBytesKept false still has to keep its facts and raw
// local records, just not the whole file byte for byte.
const Shape kShapes[] = {
    {"ToolTree", [](const fs::path& d) { return ToolArchive(d, {}); }, true, true},
    {"ToolDescriptors", [](const fs::path& d) { return ToolArchive(d, {"-fd"}); }, true, true},
    {"ToolStreamed", [](const fs::path& d) { return StreamedArchive(d); }, true, false},
    {"ToolZip64", [](const fs::path& d) { return ToolArchive(d, {"-fz"}); }, true, false},
    {"UnusualNames", [](const fs::path& d) { return Crafted(d, UnusualNames(), "kit comment"); }, false, true},
    {"Descriptors", [](const fs::path& d) { return Crafted(d, Descriptors(), "", true); }, true, false},
    {"Comment",
     [](const fs::path& d) {
         // "a" has the byte sum 97 and is left out by Removed, while "kept" adds up to 436 and
         // stays. The comment of 300 bytes needs both bytes of the end record's length field.
         return Crafted(d, {RawEntry::File("a", "b"), RawEntry::File("kept", "c")}, std::string(300, 'c'));
     },
     true, true},
    {"Empty", [](const fs::path& d) { return Crafted(d, {}, "nothing in it"); }, false, true},
    {"MoreThan65535Entries", [](const fs::path& d) { return Crafted(d, ManyEntries()); }, true, false},
};

// Leaves out a mixed selection, about every other name.
bool Removed(std::string_view name)
{
    // The choice depends on the name alone, so the test can repeat it to work out what Rewrite
    // should keep, and a second run selects the same entries. An empty name sums to 0 and is kept.
    const unsigned sum = std::accumulate(name.begin(), name.end(), 0u,
                                         [](unsigned total, char c) { return total + static_cast<unsigned char>(c); });
    return sum % 2 == 1;
}

// Turns a failed read into an exception, so callers can use the directory without checking a
// Result. The descriptor is closed on return, also when this throws.
ZipDirectory ReadDirectory(const fs::path& archive)
{
    UniqueFd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    Result<ZipDirectory> directory = ReadZipDirectory(fd.get());
    if (!directory)
        throw std::runtime_error(directory.message());
    return std::move(*directory);
}

// GoogleTest makes a new fixture object for every test and parameter, so m_dir is a fresh folder
// each time.
class ZipShapeTest : public testing::TestWithParam<Shape> {
protected:
    TempDir m_dir;
};

TEST_P(ZipShapeTest, DirectoryReadsAsLibzipReadsIt)
{
    const fs::path archive = GetParam().make(m_dir.path());
    const ArchiveFacts expected = ReadArchiveFacts(archive);
    const ZipDirectory directory = ReadDirectory(archive);
    // Puts the directory's fields into the same ArchiveFacts form, in directory order, so that one
    // comparison covers comment, names, CRCs, sizes, methods and the order of entries.
    ArchiveFacts read;
    read.comment = directory.end.comment;
    for (const zip::CentralRecord& record : directory.records)
        read.entries.push_back(
            {std::string(record.name), record.crc, record.uncompressedSize, record.compressedSize, record.method});
    EXPECT_EQ(read, expected);
}

TEST_P(ZipShapeTest, DirectoryIsLibzipsWithItsConsistencyChecks)
{
    const std::string bytes = ReadFile(GetParam().make(m_dir.path()));
    // Both checks return a text that is empty when they find nothing. Comparing it with "" prints
    // the finding when the test fails.
    EXPECT_EQ(DifferenceFromLibzip(bytes), "");
    EXPECT_EQ(CheckLayoutCoversEveryByte(bytes), "");
}

TEST_P(ZipShapeTest, RewriteKeepsTheOtherEntriesByteForByte)
{
    const fs::path archive = GetParam().make(m_dir.path());
    const fs::path rewritten = m_dir.path() / "new.zip";
    const Result<RewriteFigures> figures = Rewrite(archive, rewritten, Removed);
    ASSERT_TRUE(figures.ok()) << figures.message();

    const ArchiveFacts before = ReadArchiveFacts(archive);
    const std::vector<std::string> recordsBefore = RawLocalRecords(archive);
    // The expected result is worked out from the source archive with the same Removed function.
    // This relies on Rewrite passing the callback the same name that ReadArchiveFacts reports,
    // which holds for these shapes; stored names with backslashes have their own test below.
    ArchiveFacts expected{{}, before.comment};
    std::vector<std::string> expectedRecords;
    std::uint64_t removedBytes = 0;
    for (std::size_t i = 0; i < before.entries.size(); ++i) {
        if (Removed(before.entries[i].name)) {
            removedBytes += before.entries[i].size;
            continue;
        }
        expected.entries.push_back(before.entries[i]);
        // Entry i and raw record i must belong together, so RawLocalRecords has to list the
        // records in the order of the facts.
        expectedRecords.push_back(recordsBefore[i]);
    }
    EXPECT_EQ(ReadArchiveFacts(rewritten), expected);
    // EXPECT_TRUE on a comparison keeps a failure from printing whole raw records, which may be
    // tens of thousands.
    EXPECT_TRUE(RawLocalRecords(rewritten) == expectedRecords);
    // unzip may report a warning for the source already, so the rewritten archive must get the
    // same status; zero is demanded only where the shape promises it.
    EXPECT_EQ(UnzipTestStatus(rewritten), UnzipTestStatus(archive));
    if (GetParam().unzipClean) {
        EXPECT_EQ(UnzipTestStatus(rewritten), 0);
    }
    EXPECT_EQ(figures->entriesKept, expected.entries.size());
    EXPECT_EQ(figures->entriesRemoved, before.entries.size() - expected.entries.size());
    EXPECT_EQ(figures->bytesRemoved, removedBytes);
    EXPECT_EQ(figures->archiveSize, fs::file_size(rewritten));

    // A third file from the same input shows that the output depends on nothing else, such as the
    // time or the target's name.
    const fs::path again = m_dir.path() / "again.zip";
    ASSERT_TRUE(Rewrite(archive, again, Removed).ok());
    EXPECT_TRUE(ReadFile(again) == ReadFile(rewritten)) << "the same input gave other bytes";
}

TEST_P(ZipShapeTest, RewriteKeepingEverythingKeepsEveryEntry)
{
    const fs::path archive = GetParam().make(m_dir.path());
    const fs::path rewritten = m_dir.path() / "new.zip";
    ASSERT_TRUE(Rewrite(archive, rewritten, [](std::string_view) { return false; }).ok());
    EXPECT_EQ(ReadArchiveFacts(rewritten), ReadArchiveFacts(archive));
    EXPECT_TRUE(RawLocalRecords(rewritten) == RawLocalRecords(archive));
    if (GetParam().sameBytesKept) {
        EXPECT_TRUE(ReadFile(rewritten) == ReadFile(archive)) << "more changed than the local header offsets";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZipShapeTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.label); });

TEST(ZipRewriteTest, MoreThan65535KeptEntriesGetZip64EndRecords)
{
    TempDir dir;
    const fs::path archive = Crafted(dir.path(), ManyEntries());
    const fs::path rewritten = dir.path() / "new.zip";
    // Removing one of 70000 entries leaves 69999, still too many for the 16-bit count.
    ASSERT_TRUE(Rewrite(archive, rewritten, [](std::string_view name) { return name == "plugins/p7.class"; }).ok());
    const ZipDirectory directory = ReadDirectory(rewritten);
    EXPECT_TRUE(directory.end.zip64);
    EXPECT_EQ(directory.records.size(), 69999u);

    const fs::path fewer = dir.path() / "fewer.zip";
    // A name has 15 fixed characters plus the digits of its number, so more than 17 means three
    // digits or more. Only p0 to p99 stay, 100 entries, and the end records must shrink back to
    // the plain form although the source had more than 65535 entries.
    ASSERT_TRUE(Rewrite(archive, fewer, [](std::string_view name) { return name.size() > 17; }).ok());
    const ZipDirectory small = ReadDirectory(fewer);
    EXPECT_FALSE(small.end.zip64) << "ZIP64 end records written where none were needed";
    EXPECT_EQ(small.records.size(), 100u);
    EXPECT_EQ(UnzipTestStatus(fewer), 0);
}

// Across file systems the kernel may refuse to copy ranges (EXDEV); the
// copy through a buffer must give the same bytes.
TEST(ZipRewriteTest, ATargetOnAnotherFileSystemGetsTheSameBytes)
{
    TempDir dir;
    const fs::path archive = ToolArchive(dir.path(), {});
    const fs::path here = dir.path() / "here.zip";
    ASSERT_TRUE(Rewrite(archive, here, Removed).ok());
    // mkdtemp overwrites the X characters in place, so this must be a writable array; afterwards
    // it holds the name of the new folder. The check for /dev/shm comes first, so mkdtemp is not
    // called where that folder is missing.
    char pattern[] = "/dev/shm/vorlane-zip-XXXXXX";
    if (!fs::is_directory("/dev/shm") || ::mkdtemp(pattern) == nullptr)
        GTEST_SKIP() << "no second file system to write to";
    const fs::path elsewhere = fs::path(pattern) / "elsewhere.zip";
    const Result<RewriteFigures> figures = Rewrite(archive, elsewhere, Removed);
    // The bytes are read and the folder removed before anything is asserted. A failing ASSERT
    // returns at once and would leave the folder behind in /dev/shm, which no TempDir cleans up.
    const std::string bytes = figures.ok() ? ReadFile(elsewhere) : std::string();
    fs::remove_all(pattern);
    ASSERT_TRUE(figures.ok()) << figures.message();
    EXPECT_TRUE(bytes == ReadFile(here));
}

TEST(ZipRewriteTest, AStopRequestEndsTheRewriteWithAFailure)
{
    TempDir dir;
    const fs::path archive = Crafted(dir.path(), ManyEntries());
    // The callback says stop on its third call only. A final count of 3 proves that Rewrite asked
    // more than once and did not ask again after the yes.
    int asked = 0;
    const Result<RewriteFigures> figures =
        Rewrite(archive, dir.path() / "new.zip", Removed, true, [&asked] { return ++asked == 3; });
    ASSERT_FALSE(figures.ok());
    EXPECT_EQ(figures.message(), kRewriteStopped);
    EXPECT_EQ(asked, 3);
}

// One defect for ZipDamageTest. make returns the bytes themselves and is called twice by the test,
// so it must give the same result each time.
struct Damage {
    const char* label;
    std::function<std::string()> make;
    const char* message; // part of the failure
};

// Offsets into TwoEntries(): local records of 36 bytes at 0 and 36, central records at 72 (47
// bytes) and 119 (48 bytes, as the name "bb" is one longer), and the end record of 22 bytes at
// 167. A change to that fixture moves every number here; the last test in this file checks some of
// them.
const Damage kDamages[] = {
    {"Empty", [] { return std::string(); }, "too short"},
    {"CutShort", [] { return TwoEntries().substr(0, 120); }, "no end of central directory"},
    {"CommentLongerThanTheFile",
     [] {
         auto z = TwoEntries();
         // The comment length sits at offset 20 of the end record. It now promises 5 bytes, but
         // the file stops right after the field.
         Patch16(z, 167 + 20, 5);
         return z;
     },
     "no end of central directory"},
    {"DirectoryOffsetPastItsEnd",
     [] {
         auto z = TwoEntries();
         // The directory is 95 bytes long, so from 80 it would end at 175 and not at 167, where
         // the end record starts.
         Patch32(z, 167 + 16, 80);
         return z;
     },
     "does not end where the end records begin"},
    {"MoreEntriesCountedThanStored",
     [] {
         auto z = TwoEntries();
         // The count is stored twice, for this disk and in total. Both are changed so that they
         // agree with each other and only the number of records found contradicts them.
         Patch16(z, 167 + 8, 3);
         Patch16(z, 167 + 10, 3);
         return z;
     },
     "holds 2 entries where the end record says 3"},
    {"CentralSignatureBroken",
     [] {
         auto z = TwoEntries();
         z[119] = 'X';
         return z;
     },
     "entry 2 is damaged"},
    {"ExtraFieldRunsPastTheRecord",
     [] {
         auto z = TwoEntries();
         // The first record would then take 47 + 60 = 107 bytes and reach 179, beyond the
         // directory's end at 167.
         Patch16(z, 72 + 30, 60); // claims 60 bytes of extra field
         return z;
     },
     "runs past the directory"},
    {"LargeSizeWithoutZip64Field",
     [] {
         auto z = TwoEntries();
         // All ones in the compressed size means that the real value is in a ZIP64 extra field,
         // which this record does not have.
         Patch32(z, 72 + 20, 0xffffffff);
         return z;
     },
     "no ZIP64 field"},
    {"LocalSignatureBroken",
     [] {
         auto z = TwoEntries();
         z[36] = 'X';
         return z;
     },
     "entry 2 (bb): no local header"},
    {"LocalNameDiffers",
     [] {
         auto z = TwoEntries();
         z[36 + 30] = 'c';
         return z;
     },
     "names another entry"},
    {"LocalOffsetInsideTheDirectory",
     [] {
         auto z = TwoEntries();
         // Offset 42 of a central record holds the position of the local header; 100 lies behind
         // the start of the directory at 72.
         Patch32(z, 119 + 42, 100);
         return z;
     },
     "points outside the archive's entries"},
    {"DataRunsIntoTheDirectory",
     [] {
         auto z = TwoEntries();
         // The data of "bb" starts at 36 + 30 + 2 = 68, so 40 bytes would reach 108, past the
         // directory's start at 72. With only one header changed, the two would disagree and a
         // different check could fail first.
         Patch32(z, 36 + 18, 40); // local and central headers agree on it
         Patch32(z, 119 + 20, 40);
         return z;
     },
     "runs into the central directory"},
    {"TwoRecordsShareOneLocalRecord",
     [] {
         // the second central record is made to describe the first entry
         auto z = TwoEntries();
         std::string first = z.substr(72, 47);
         std::string directory = first + first;
         std::string rebuilt = z.substr(0, 72) + directory;
         std::string end = z.substr(167);
         // Two copies of the 47-byte record make 94 bytes instead of 95. The size in the end
         // record has to follow, or the directory would no longer end where the end record begins
         // and the overlap would not be reached.
         Patch32(end, 12, static_cast<std::uint32_t>(directory.size()));
         return rebuilt + end;
     },
     "overlaps"},
    {"DescriptorDisagrees",
     [] {
         std::string z = BuildZip({RawEntry::File("d", "data").WithDescriptor()});
         // The local header takes 30 bytes, the name 1, the data 4 and the signature 4, so byte 39
         // is the first of the CRC. Flipping a bit always changes it, whatever its value.
         z[30 + 1 + 4 + 4] ^= 1; // the descriptor's CRC, after its signature
         return z;
     },
     "data descriptor"},
};

class ZipDamageTest : public testing::TestWithParam<Damage> {};

TEST_P(ZipDamageTest, FailsBeforeWritingAnything)
{
    TempDir dir;
    const fs::path archive = dir.path() / "damaged.zip";
    WriteFile(archive, GetParam().make());
    const fs::path rewritten = dir.path() / "new.zip";
    const Result<RewriteFigures> figures = Rewrite(archive, rewritten, [](std::string_view) { return false; });
    ASSERT_FALSE(figures.ok());
    EXPECT_NE(figures.message().find(GetParam().message), std::string::npos) << figures.message();
    // file_size throws for a missing file, so this also requires that Rewrite has created the
    // target, though nothing was written to it.
    EXPECT_EQ(fs::file_size(rewritten), 0u);
    EXPECT_EQ(DifferenceFromLibzip(GetParam().make()), "");
}

INSTANTIATE_TEST_SUITE_P(Damages, ZipDamageTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& damage) { return std::string(damage.param.label); });

// The entries are chosen by the path unzip extracts them to; the kept ones
// keep their names as stored.
TEST(ZipRewriteTest, EntriesAreChosenByThePathUnzipExtractsThemTo)
{
    TempDir dir;
    const fs::path archive = dir.path() / "backslashes.zip";
    WriteFile(archive, BuildZip({RawEntry::File("plugins\\a.jar", "MS-DOS").MadeOnMsDos(),
                                 RawEntry::File("plugins\\b.jar", "Unix"), RawEntry::File("plugins/c.jar", "c")}));
    // Records each path the callback is given, which shows that it is asked once per entry and in
    // the archive's order.
    std::vector<std::string> asked;
    const Result<RewriteFigures> figures = Rewrite(archive, dir.path() / "new.zip", [&asked](std::string_view path) {
        asked.emplace_back(path);
        return path.starts_with("plugins/");
    });
    ASSERT_TRUE(figures.ok()) << figures.message();
    // A backslash becomes a slash only in the entry marked as made on MS-DOS. That entry and the
    // third therefore match "plugins/" and go, while the Unix one keeps its backslash and stays.
    EXPECT_EQ(asked, (std::vector<std::string>{"plugins/a.jar", "plugins\\b.jar", "plugins/c.jar"}));
    EXPECT_EQ(ReadArchiveFacts(dir.path() / "new.zip").entries.size(), 1u);
    EXPECT_EQ(ReadArchiveFacts(dir.path() / "new.zip").entries[0].name, "plugins\\b.jar");
}

TEST(ZipRewriteTest, TheUndamagedFixtureRewritesCleanly)
{
    // The damage table above means something only if its base archive is sound.
    TempDir dir;
    const fs::path archive = dir.path() / "two.zip";
    WriteFile(archive, TwoEntries());
    ASSERT_EQ(UnzipTestStatus(archive), 0);
    const ArchiveFacts facts = ReadArchiveFacts(archive);
    ASSERT_EQ(facts.entries.size(), 2u);
    // start counts from the beginning of the directory and not of the file: 119 - 72 = 47, the
    // length of the first central record.
    EXPECT_EQ(ReadDirectory(archive).records[1].start, 47u);
    EXPECT_EQ(fs::file_size(archive), 167u + 22u);
    ASSERT_TRUE(Rewrite(archive, dir.path() / "new.zip", [](std::string_view) { return false; }).ok());
}

} // namespace
} // namespace vorlane::test
