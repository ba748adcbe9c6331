// Archive shapes that real writers make and that a rewrite must read exactly:
// each is refused naming the entry or the region, or trimmed to exactly the
// archive that holds the kept entries, which libzip and unzip then read as well.

#include "archive_shapes.h"
#include "libzip_oracle.h"
#include "rewrite_property.h"
#include "support/temp_dir.h"
#include "support/zip_facts.h"
#include "support/zip_writer.h"
#include "sys/command_runner.h"
#include "sys/program_lookup.h"
#include "sys/unique_fd.h"
#include "zip/zip_rewrite.h"
#include "zip/zip_texts.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <functional>
#include <optional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The names a program lists, one a line on its standard output, or nothing
// when it cannot read the archive.
std::optional<std::vector<std::string>> ListedBy(std::vector<std::string> argv)
{
    TempDir scratch;
    const fs::path listing = scratch.path() / "listing";
    argv.insert(argv.begin(), {"/bin/sh", "-c", "out=$1; shift; \"$@\" > \"$out\"", "sh", listing.string()});
    if (!RunCommand(argv).Succeeded())
        return std::nullopt;
    std::vector<std::string> names;
    std::istringstream lines(ReadFile(listing));
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

std::optional<std::vector<std::string>> PythonNames(const fs::path& archive)
{
    return ListedBy({"python3", "-c",
                     "import sys, zipfile\n"
                     "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                     "    sys.stdout.buffer.write(i.orig_filename.encode('utf-8' if i.flag_bits & 0x800 else "
                     "'cp437') + b'\\n')\n",
                     archive.string()});
}

std::optional<std::vector<std::string>> UnzipNames(const fs::path& archive)
{
    return ListedBy({"unzip", "-Z1", archive.string()});
}

class ArchiveShapeTest : public testing::TestWithParam<ArchiveShape> {
protected:
    TempDir m_dir;
};

TEST_P(ArchiveShapeTest, GivesExactlyTheArchiveOfTheKeptEntriesOrIsRefusedNamingWhy)
{
    const fs::path input = m_dir.path() / "in.zip";
    const fs::path output = m_dir.path() / "out.zip";
    const std::string bytes = GetParam().input();
    WriteFile(input, bytes);
    const Result<RewriteFigures> figures = Rewrite(input, output, NamedGone);
    EXPECT_TRUE(ReadFile(input) == bytes);
    if (!GetParam().expected) {
        ASSERT_FALSE(figures.ok()) << "a shape to refuse was rewritten";
        EXPECT_NE(figures.message().find(GetParam().refusal), std::string::npos) << figures.message();
        // Nothing that reads as an archive was written (a refusal found while
        // writing leaves a part, which the caller removes).
        const UniqueFd written(::open(output.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_FALSE(ReadZipDirectory(written.get()).ok());
        return;
    }
    ASSERT_TRUE(figures.ok()) << figures.message();
    const std::string expected = GetParam().expected();
    EXPECT_TRUE(ReadFile(output) == expected) << "the new archive is not the archive of the kept entries";
    EXPECT_TRUE(figures->verified);
    // Independent readers read it as written.
    EXPECT_NO_THROW(ReadArchiveFacts(output));
    if (GetParam().unzipClean) {
        EXPECT_EQ(UnzipTestStatus(output), 0);
    }
    EXPECT_EQ(CheckRewriteProperty(bytes, m_dir.folder()), "");

    // unzip and python3's zipfile, wherever they read it, list the entries
    // the reader lists: a trim never keeps fewer than they see.
    const UniqueFd fd(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
    const Result<ZipDirectory> directory = ReadZipDirectory(fd.get());
    ASSERT_TRUE(directory.ok()) << directory.message();
    std::vector<std::string> names;
    for (const zip::CentralRecord& record : directory->records)
        names.emplace_back(record.name);
    if (const auto listed = PythonNames(input)) {
        EXPECT_EQ(*listed, names);
    }
    // unzip shows control characters in names by marks of its own.
    if (const auto listed = UnzipNames(input)) {
        EXPECT_EQ(listed->size(), names.size());
    }
}

// What is accepted is read as libzip reads it; what libzip cannot read is refused.
TEST_P(ArchiveShapeTest, DirectoryIsLibzipsOrARefusal)
{
    const std::string bytes = GetParam().input();
    EXPECT_EQ(DifferenceFromLibzip(bytes), "");
    EXPECT_EQ(CheckLayoutCoversEveryByte(bytes), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ArchiveShapeTest, testing::ValuesIn(ArchiveShapes()),
                         [](const testing::TestParamInfo<ArchiveShape>& shape) {
                             return std::string(shape.param.label);
                         });

struct Refused {
    const char* label;
    std::function<void(std::string&)> damage; // of TwoEntries()
    const char* message;                      // part of the failure, after the entry's name
};

const Refused kRefused[] = {
    {"LocalMethodDiffers", [](std::string& z) { Patch16(z, 36 + 8, 8); }, "compression method 8"},
    {"LocalFlagsDiffer", [](std::string& z) { Patch16(z, 36 + 6, 1u << 11); }, "other flags"},
    {"LocalDescriptorFlagOnly", [](std::string& z) { Patch16(z, 36 + 6, 1u << 3); }, "other flags"},
    {"LocalCrcDiffers", [](std::string& z) { z[36 + 14] ^= 1; }, "another CRC-32"},
    {"LocalCompressedSizeLarger", [](std::string& z) { Patch32(z, 36 + 18, 6); }, "compressed size of 6 bytes"},
    {"LocalCompressedSizeSmaller", [](std::string& z) { Patch32(z, 36 + 18, 3); }, "compressed size of 3 bytes"},
    {"LocalSizeDiffers", [](std::string& z) { Patch32(z, 36 + 22, 9); }, "size of 9 bytes"},
    {"LocalNameDiffers", [](std::string& z) { z[36 + 31] = 'c'; }, "names another entry"},
};

TEST(RefusedShape, EveryLocalAndCentralMismatchIsRefusedNamingTheEntryKeptOrNot)
{
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::string bytes = TwoEntries();
        c.damage(bytes);
        WriteFile(dir.path() / "in.zip", bytes);
        const Result<RewriteFigures> figures = Rewrite(dir.path() / "in.zip", dir.path() / "out.zip", NamedGone);
        ASSERT_FALSE(figures.ok());
        EXPECT_EQ(figures.message().rfind("entry 2 (bb): ", 0), 0u) << figures.message();
        EXPECT_NE(figures.message().find(c.message), std::string::npos) << figures.message();
        EXPECT_EQ(fs::file_size(dir.path() / "out.zip"), 0u);
        EXPECT_EQ(ReadFile(dir.path() / "in.zip"), bytes);
        // Left out, it is refused all the same: the directory does not describe the file.
        const Result<RewriteFigures> without =
            Rewrite(dir.path() / "in.zip", dir.path() / "out.zip", [](std::string_view n) { return n == "bb"; });
        EXPECT_EQ(without.message(), figures.message());
    }
}

// Entries whose local records lie at every distance from one another that
// changes how their headers are read: sharing one read or not, a read that
// would grow past its bound, descriptors and an entry's data in between.
std::vector<RawEntry> SpacedEntries()
{
    const std::size_t sizes[] = {0, 1,     3,     4000,  4050, 4096, 4097,  4200,   9000,
                                 2, 30000, 64000, 65536, 0,    5,    70000, 130000, 7};
    std::vector<RawEntry> entries;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        RawEntry entry =
            RawEntry::File("e" + std::to_string(100 + i), std::string(sizes[i], static_cast<char>('a' + i)));
        if (i % 3 == 1)
            entry.WithDescriptor(i % 2 == 0);
        entries.push_back(std::move(entry));
    }
    return entries;
}

Result<ZipDirectory> ReadBytes(const fs::path& file, const std::string& bytes, LocalDamage damage)
{
    WriteFile(file, bytes);
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return ReadZipDirectory(fd.get(), {}, damage);
}

TEST(SpacedEntries, ReadAsLibzipReadsThemAndADamagedHeaderAnywhereIsNamed)
{
    TempDir dir;
    const fs::path file = dir.path() / "spaced.zip";
    const std::string sound = BuildZip(SpacedEntries());
    ASSERT_EQ(DifferenceFromLibzip(sound), "");
    ASSERT_EQ(CheckLayoutCoversEveryByte(sound), "");
    const Result<ZipDirectory> read = ReadBytes(file, sound, LocalDamage::Refuse);
    ASSERT_TRUE(read.ok()) << read.message();
    const std::vector<zip::CentralRecord> records = read->records;
    ASSERT_EQ(records.size(), std::size(SpacedEntries()));

    for (std::size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE("entry " + std::to_string(k + 1));
        // The first byte of the local header's name.
        std::string bytes = sound;
        bytes[records[k].localOffset + 30] = 'x';
        const Result<ZipDirectory> refused = ReadBytes(file, bytes, LocalDamage::Refuse);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.message(), "entry " + std::to_string(k + 1) + " (e" + std::to_string(100 + k) +
                                         "): " + std::string(kLocalHeaderOtherName));
        // With its neighbour damaged too (in the same read or not), a check names both.
        const std::size_t other = k + 1 < records.size() ? k + 1 : k - 1;
        bytes[records[other].localOffset + 30] = 'x';
        const Result<ZipDirectory> collected = ReadBytes(file, bytes, LocalDamage::Collect);
        ASSERT_TRUE(collected.ok()) << collected.message();
        ASSERT_EQ(collected->damaged.size(), 2u);
        EXPECT_EQ(collected->damaged[0].record, std::min(k, other));
        EXPECT_EQ(collected->damaged[1].record, std::max(k, other));
        EXPECT_EQ(collected->spans.size(), records.size() - 2);
    }
}

// Archives of many entries have their local headers read by several threads:
// what is told must be what one reader in file order tells.
TEST(ManyEntries, DamageIsToldInFileOrderWhicheverThreadReadsIt)
{
    TempDir dir;
    const fs::path file = dir.path() / "many.zip";
    std::vector<RawEntry> entries;
    for (int i = 0; i < 40000; ++i)
        entries.push_back(RawEntry::File("n" + std::to_string(100000 + i), std::to_string(i)));
    const std::string sound = BuildZip(entries);
    const Result<ZipDirectory> read = ReadBytes(file, sound, LocalDamage::Refuse);
    ASSERT_TRUE(read.ok()) << read.message();
    ASSERT_EQ(read->spans.size(), entries.size());
    for (std::size_t i = 0; i < read->spans.size(); ++i)
        ASSERT_EQ(read->spans[i].record, i);

    // Far apart, so no two runs of one thread hold both; the later one first
    // in the directory's terms would be told if threads raced.
    const std::size_t damaged[] = {31000, 2500, 17000};
    std::string bytes = sound;
    for (const std::size_t k : damaged)
        bytes[read->records[k].localOffset + 30] = 'x';
    const Result<ZipDirectory> refused = ReadBytes(file, bytes, LocalDamage::Refuse);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "entry 2501 (n102500): " + std::string(kLocalHeaderOtherName));
    const Result<ZipDirectory> collected = ReadBytes(file, bytes, LocalDamage::Collect);
    ASSERT_TRUE(collected.ok()) << collected.message();
    ASSERT_EQ(collected->damaged.size(), 3u);
    EXPECT_EQ(collected->damaged[0].record, 2500u);
    EXPECT_EQ(collected->damaged[1].record, 17000u);
    EXPECT_EQ(collected->damaged[2].record, 31000u);
    EXPECT_EQ(collected->spans.size(), entries.size() - 3);

    // A stop request ends the reading, whichever thread asks.
    WriteFile(file, sound);
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    int asked = 0;
    const Result<ZipDirectory> stopped = ReadZipDirectory(fd.get(), [&asked] { return ++asked == 2; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.message(), kStopped);
}

TEST(SpacedEntries, ADirectoryInAnotherOrderThanTheFileIsReadInFileOrder)
{
    TempDir dir;
    // TwoEntries() with its two central records (at 72 and 119) swapped.
    const std::string two = TwoEntries();
    const std::string bytes = two.substr(0, 72) + two.substr(119, 48) + two.substr(72, 47) + two.substr(167);
    ASSERT_EQ(DifferenceFromLibzip(bytes), "");
    ASSERT_EQ(CheckLayoutCoversEveryByte(bytes), "");
    const Result<ZipDirectory> read = ReadBytes(dir.path() / "swapped.zip", bytes, LocalDamage::Refuse);
    ASSERT_TRUE(read.ok()) << read.message();
    ASSERT_EQ(read->records.size(), 2u);
    EXPECT_EQ(read->records[0].name, "bb");
    ASSERT_EQ(read->spans.size(), 2u);
    EXPECT_EQ(read->spans[0].record, 1u);
    EXPECT_EQ(read->spans[0].start, 0u);
    EXPECT_EQ(read->spans[1].record, 0u);
    EXPECT_EQ(read->spans[1].start, 36u);
}

std::string Text()
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "row " + std::to_string(i * 7 % 101) + "\n";
    return text;
}

struct Damaged {
    const char* label;
    std::function<std::string()> make; // the first entry, "data", is damaged; the rest are sound
    const char* message;
};

// Where entry 1's data begins: after its 30-byte header and the name "data".
constexpr std::size_t kDataStart = 34;

const Damaged kDamaged[] = {
    {"StoredByteFlipped",
     [] {
         std::string z = BuildZip({RawEntry::File("data", Text()), RawEntry::File("gone", "g")});
         z[kDataStart + 100] ^= 0x20;
         return z;
     },
     "its CRC-32 is"},
    {"DeflatedByteFlipped",
     [] {
         std::string z = BuildZip({RawEntry::File("data", Text()).Deflated(), RawEntry::File("gone", "g")});
         z[kDataStart + 40] ^= 0x55;
         return z;
     },
     "is damaged"},
    {"DeflatedStreamEndsEarly",
     [] {
         // The stream's last bytes are replaced by a second, empty block:
         // sizes agree, the data does not.
         std::string z = BuildZip({RawEntry::File("data", Text()).Deflated(), RawEntry::File("gone", "g")});
         const std::string packed = RawDeflate(Text());
         const std::string shorter = RawDeflate(Text().substr(0, 100));
         z.replace(kDataStart, shorter.size(), shorter);
         return z;
     },
     "is damaged"},
    {"StoredCrcWrongInBothHeaders",
     [] {
         std::string z = BuildZip({RawEntry::File("data", "abc"), RawEntry::File("gone", "g")});
         z[14] ^= 1;
         const std::size_t central = z.find(std::string("PK\x01\x02", 4));
         z[central + 16] ^= 1;
         return z;
     },
     "its CRC-32 is"},
};

TEST(DamagedKeptEntry, FailsTheRewriteNamingItUnlessVerificationIsOff)
{
    for (const Damaged& c : kDamaged) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFile(dir.path() / "in.zip", c.make());
        const Result<RewriteFigures> figures = Rewrite(dir.path() / "in.zip", dir.path() / "out.zip", NamedGone);
        ASSERT_FALSE(figures.ok());
        EXPECT_EQ(figures.message().rfind("entry 1 (data) is damaged: ", 0), 0u) << figures.message();
        EXPECT_NE(figures.message().find(c.message), std::string::npos) << figures.message();
        const Result<RewriteFigures> unchecked =
            Rewrite(dir.path() / "in.zip", dir.path() / "out.zip", NamedGone, false);
        ASSERT_TRUE(unchecked.ok()) << unchecked.message();
        EXPECT_FALSE(unchecked->verified);
        // Left out, the damaged entry is not read.
        EXPECT_TRUE(Rewrite(dir.path() / "in.zip", dir.path() / "out.zip", [](std::string_view n) {
                        return n == "data";
                    }).ok());
    }
}

bool Have(const char* program) { return FindOnPath(program).has_value(); }

void Run(const std::vector<std::string>& argv)
{
    const CommandResult result = RunCommand(argv);
    if (!result.Succeeded())
        throw std::runtime_error(argv[0] + " failed: " + result.errorOutput);
}

// python3's zipfile with one compression per entry, and one entry to remove.
void PythonArchive(const fs::path& archive, const std::string& compression)
{
    Run({"python3", "-c",
         "import sys, zipfile\n"
         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
         "    z.writestr(zipfile.ZipInfo('plugins/kept.txt'), 'kept ' * 300, compress_type=getattr(zipfile, "
         "sys.argv[2]))\n"
         "    z.writestr('plugins/gone.txt', 'gone', compress_type=zipfile.ZIP_DEFLATED)\n"
         "    z.writestr('site.xml', '<site/>', compress_type=zipfile.ZIP_DEFLATED)\n",
         archive.string(), compression});
}

struct Written {
    const char* label;
    const char* program;
    std::function<void(const fs::path& dir, const fs::path& archive)> write;
    const char* recordsOnly; // the kept entry that can only be checked by its records, or nothing
    bool unzipReads;
};

void SiteTree(const fs::path& site)
{
    WriteFile(site / "plugins/kept.txt", std::string(5000, 'k'));
    WriteFile(site / "plugins/gone.txt", "gone");
    WriteFile(site / "site.xml", "<site/>");
}

const Written kWritten[] = {
    {"PythonDeflate", "python3", [](const fs::path&, const fs::path& a) { PythonArchive(a, "ZIP_DEFLATED"); }, nullptr,
     true},
    {"PythonBzip2", "python3", [](const fs::path&, const fs::path& a) { PythonArchive(a, "ZIP_BZIP2"); }, nullptr,
     true},
    {"PythonLzma", "python3", [](const fs::path&, const fs::path& a) { PythonArchive(a, "ZIP_LZMA"); }, nullptr, false},
    {"ZipEncrypted", "zip",
     [](const fs::path& d, const fs::path& a) {
         SiteTree(d / "site");
         Run({"/bin/sh", "-c", "cd \"$1\" && zip -q -r -P secret \"$2\" .", "sh", (d / "site").string(), a.string()});
     },
     "plugins/kept.txt (encrypted)", false},
    // Written to a pipe, zip keeps the file's time in an encrypted entry's local CRC-32 field.
    {"ZipEncryptedToAPipe", "zip",
     [](const fs::path& d, const fs::path& a) {
         SiteTree(d / "site");
         Run({"/bin/sh", "-c", "cd \"$1\" && zip -q -r -P secret - . > \"$2\"", "sh", (d / "site").string(),
              a.string()});
     },
     "plugins/kept.txt (encrypted)", false},
    {"BsdtarDotSlashNames", "bsdtar",
     [](const fs::path& d, const fs::path& a) {
         SiteTree(d / "site");
         Run({"bsdtar", "--format", "zip", "-C", (d / "site").string(), "-cf", a.string(), "."});
     },
     nullptr, true},
};

TEST(WrittenByOtherTools, KeptEntriesStayByteForByteAndUncheckableOnesAreNamed)
{
    for (const Written& c : kWritten) {
        SCOPED_TRACE(c.label);
        if (!Have(c.program)) {
            std::cerr << "skipped " << c.label << ": no " << c.program << '\n';
            continue;
        }
        TempDir dir;
        const fs::path input = dir.path() / "in.zip";
        const fs::path output = dir.path() / "out.zip";
        c.write(dir.path(), input);
        const Result<RewriteFigures> figures = Rewrite(input, output, NamedGone);
        ASSERT_TRUE(figures.ok()) << figures.message();
        EXPECT_EQ(figures->entriesRemoved, 1u);

        const ArchiveFacts before = ReadArchiveFacts(input);
        const std::vector<std::string> recordsBefore = RawLocalRecords(input);
        ArchiveFacts expected{{}, before.comment};
        std::vector<std::string> expectedRecords;
        for (std::size_t i = 0; i < before.entries.size(); ++i)
            if (!NamedGone(before.entries[i].name)) {
                expected.entries.push_back(before.entries[i]);
                expectedRecords.push_back(recordsBefore[i]);
            }
        EXPECT_EQ(ReadArchiveFacts(output), expected);
        EXPECT_TRUE(RawLocalRecords(output) == expectedRecords);
        if (c.unzipReads) {
            EXPECT_EQ(UnzipTestStatus(output), 0);
        }
        const std::vector<std::string> named = UnverifiedLabels(figures->verification.unverified);
        if (c.recordsOnly == nullptr) {
            EXPECT_TRUE(named.empty());
        } else {
            EXPECT_NE(std::find(named.begin(), named.end(), c.recordsOnly), named.end());
        }
        EXPECT_EQ(CheckRewriteProperty(ReadFile(input), dir.folder()), "");
    }
}

// A short, seeded run of what the fuzz target checks, with the shapes above
// as seeds: bytes flipped, cut and repeated anywhere.
TEST(RewriteProperty, HoldsForDamagedVariantsOfEveryShape)
{
    TempDir dir;
    std::vector<std::string> seeds = {TwoEntries(), BuildZip(Mixed(), "kit", true)};
    for (const ArchiveShape& shape : ArchiveShapes())
        if (std::string_view(shape.label) != "WrappedEntryCount")
            seeds.push_back(shape.input());
    std::mt19937 random(20261221);
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 80; ++round) {
            std::string bytes = seed;
            std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
            switch (round % 3) {
            case 0:
                bytes[at(random)] = static_cast<char>(random());
                break;
            case 1:
                bytes.resize(at(random));
                break;
            default: {
                const std::size_t from = at(random);
                bytes.insert(at(random), bytes.substr(from, 30));
            }
            }
            const std::string broken = CheckRewriteProperty(bytes, dir.folder()) + DifferenceFromLibzip(bytes) +
                                       CheckLayoutCoversEveryByte(bytes);
            ASSERT_EQ(broken, "") << "seed of " << seed.size() << " bytes, round " << round;
        }
    }
}

} // namespace
} // namespace vorlane::test
