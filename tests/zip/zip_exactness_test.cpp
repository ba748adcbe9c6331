// Archive shapes that real writers make and that a rewrite must read exactly:
// each is refused naming the entry, or trimmed to exactly the archive that
// holds the kept entries, which libzip and unzip then read as well.

#include "rewrite_property.h"
#include "support/temp_dir.h"
#include "support/zip_facts.h"
#include "support/zip_writer.h"
#include "sys/command_runner.h"
#include "sys/program_lookup.h"
#include "sys/unique_fd.h"
#include "zip/zip_rewrite.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <functional>
#include <random>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

Result<RewriteFigures> Rewrite(const fs::path& from, const fs::path& to, const RemovesEntry& removes,
                               bool verify = true)
{
    RewriteOptions options;
    options.removes = removes;
    options.verify = verify;
    return RewriteFile(from.string(), to.string(), options);
}

bool NamedGone(std::string_view name) { return name.find("gone") != std::string_view::npos; }

std::vector<RawEntry> Kept(const std::vector<RawEntry>& entries)
{
    std::vector<RawEntry> kept;
    for (const RawEntry& entry : entries)
        if (!NamedGone(entry.name))
            kept.push_back(entry);
    return kept;
}

std::vector<RawEntry> Mixed()
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i % 11) + " that deflate shrinks\n";
    return {
        RawEntry::File("plugins/"),
        RawEntry::File("plugins/a.jar", "stored bytes"),
        RawEntry::File("plugins/gone.jar", text).Deflated(),
        RawEntry::File("plugins/b.txt", text).Deflated(),
        RawEntry::File("plugins/gone-too.txt", "x").WithDescriptor(),
        RawEntry::File("site.xml", "<site/>").WithDescriptor(false),
    };
}

// A 16-bit count that wrapped: 70,000 entries and no ZIP64 end records.
std::string WrappedCount()
{
    std::vector<RawEntry> entries;
    for (int i = 0; i < 70000; ++i)
        entries.push_back(RawEntry::File("p/" + std::to_string(i) + (i % 9 == 0 ? "gone" : ""), "b"));
    std::string zip = BuildZip(entries);
    const std::size_t end = zip.size() - 22;
    std::string record = zip.substr(end);
    zip.erase(end - 76); // the ZIP64 end record and its locator
    record[8] = record[10] = static_cast<char>(70000 % 65536 & 0xff);
    record[9] = record[11] = static_cast<char>((70000 % 65536) >> 8);
    return zip + record;
}

const std::string kStub = "#!/bin/sh\necho 'a self-extracting kit'\nexit 0\n";
// The signature of a ZIP64 locator and 16 bytes: what a reader takes for one
// when it ends just before an end record.
const std::string kLocatorLook = std::string("PK\x06\x07", 4) + "0123456789abcdef";

struct Accepted {
    const char* label;
    std::function<std::string()> input;
    std::function<std::string()> expected; // the whole new archive
    bool unzipClean = true;                // unzip -t passes without a warning
};

const Accepted kAccepted[] = {
    {"Plain", [] { return BuildZip(Mixed(), "kit"); }, [] { return BuildZip(Kept(Mixed()), "kit"); }},
    {"TrailingZeroPadding", [] { return BuildZip(Mixed(), "kit") + std::string(10240 - 700, '\0'); },
     [] { return BuildZip(Kept(Mixed()), "kit"); }},
    {"TrailingJunk", [] { return BuildZip(Mixed()) + "appended by a download tool\n"; },
     [] { return BuildZip(Kept(Mixed())); }},
    {"WrappedEntryCount", WrappedCount,
     [] {
         std::vector<RawEntry> kept;
         for (int i = 0; i < 70000; ++i)
             if (i % 9 != 0)
                 kept.push_back(RawEntry::File("p/" + std::to_string(i), "b"));
         return BuildZip(kept);
     }},
    {"StubWithFileOffsets", [] { return BuildZip(Mixed(), "", false, kStub); },
     [] { return BuildZip(Kept(Mixed()), "", false, kStub); }},
    {"StubWithArchiveOffsets", [] { return kStub + BuildZip(Mixed()); },
     [] { return BuildZip(Kept(Mixed()), "", false, kStub); }},
    {"LocatorLookInAKeptComment",
     [] {
         return BuildZip({RawEntry::File("kept", "k").WithComment(kLocatorLook), RawEntry::File("gone", "g")});
     },
     [] { return BuildZip({RawEntry::File("kept", "k").WithComment(kLocatorLook)}, "", true); }},
    {"LocatorLookInAKeptName",
     [] {
         return BuildZip({RawEntry::File("n/" + kLocatorLook, "k"), RawEntry::File("gone", "g")});
     },
     [] { return BuildZip({RawEntry::File("n/" + kLocatorLook, "k")}, "", true); }},
    {"LocatorLookInKeptAttributes",
     [] {
         return BuildZip({RawEntry::File("plugins/a.bc", "k").WithAttributes(0x07064b50), RawEntry::File("gone", "g")});
     },
     [] { return BuildZip({RawEntry::File("plugins/a.bc", "k").WithAttributes(0x07064b50)}, "", true); }},
    {"LocatorLookAtTheEndOfAStubWhenAllGo",
     [] { return BuildZip({RawEntry::File("gone", "g")}, "", false, kStub + kLocatorLook); },
     [] { return BuildZip({}, "", true, kStub + kLocatorLook); }, false}, // unzip warns of an archive without entries
};

class AcceptedShape : public testing::TestWithParam<Accepted> {
protected:
    TempDir m_dir;
};

TEST_P(AcceptedShape, GivesExactlyTheArchiveOfTheKeptEntries)
{
    const fs::path input = m_dir.path() / "in.zip";
    const fs::path output = m_dir.path() / "out.zip";
    WriteFile(input, GetParam().input());
    const Result<RewriteFigures> figures = Rewrite(input, output, NamedGone);
    ASSERT_TRUE(figures.ok()) << figures.message();
    const std::string expected = GetParam().expected();
    EXPECT_TRUE(ReadFile(output) == expected) << "the new archive is not the archive of the kept entries";
    EXPECT_TRUE(figures->verified);
    // Independent readers read it as written.
    EXPECT_NO_THROW(ReadArchiveFacts(output));
    if (GetParam().unzipClean) {
        EXPECT_EQ(UnzipTestStatus(output), 0);
    }
    EXPECT_EQ(CheckRewriteProperty(GetParam().input(), m_dir.folder()), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, AcceptedShape, testing::ValuesIn(kAccepted),
                         [](const testing::TestParamInfo<Accepted>& shape) { return std::string(shape.param.label); });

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
    {"PythonBzip2", "python3", [](const fs::path&, const fs::path& a) { PythonArchive(a, "ZIP_BZIP2"); },
     "plugins/kept.txt (bzip2)", true},
    {"PythonLzma", "python3", [](const fs::path&, const fs::path& a) { PythonArchive(a, "ZIP_LZMA"); },
     "plugins/kept.txt (LZMA)", false},
    {"ZipEncrypted", "zip",
     [](const fs::path& d, const fs::path& a) {
         SiteTree(d / "site");
         Run({"/bin/sh", "-c", "cd \"$1\" && zip -q -r -P secret \"$2\" .", "sh", (d / "site").string(), a.string()});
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
        const std::vector<std::string> named = figures->verification.recordsOnly;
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
    for (const Accepted& shape : kAccepted)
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
            const std::string broken = CheckRewriteProperty(bytes, dir.folder());
            ASSERT_EQ(broken, "") << "seed of " << seed.size() << " bytes, round " << round;
        }
    }
}

} // namespace
} // namespace vorlane::test
